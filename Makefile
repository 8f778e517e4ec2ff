# make run   installs what is missing, builds and starts Torvane
# make test  the same, then runs the whole test suite headless
# make package  the same, then the Debian package build/torvane_<version>_<arch>.deb
# make demo  builds, then starts Torvane on the simulator's lively demo core
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test package demo bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    $$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(CURDIR) && $(BUILD_DIR)/torvane

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

package: build
	cd $(BUILD_DIR) && cpack -G DEB

demo:
	@BUILD_DIR=$(BUILD_DIR) scripts/demo.sh

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR)
