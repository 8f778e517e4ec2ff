# make run   installs what is missing, builds and starts Torvane
# make test  the same, then runs the whole test suite headless
# make package  the same, then the Debian package build/torvane_<version>_<arch>.deb
# make demo  builds, then starts Torvane on the simulator's lively demo core
# make fuzz  builds every fuzz target with clang, ASan and UBSan, and seeds corpus/
# make fuzz-run T=fuzz_receiver SECONDS=1200   runs one target on its corpus
BUILD_DIR ?= build
# ccache may reuse compiles that include a precompiled header (see cmake/torvane_module.cmake).
export CCACHE_SLOPPINESS := pch_defines,time_macros
JOBS ?= $(shell nproc)

FUZZ_DIR ?= build-fuzz
# A recorded core login; its frames join the receiver's seeds.
RECORDED ?= tests/data/recorded/bigcore-login-v11.bin
T ?= fuzz_receiver
SECONDS ?= 600
# The dispatcher target keeps its tables from one input to the next, so nearly every input
# takes more memory than it gives back: a leak search after each would be most of its
# time. Leaks are still searched for when it ends, and after every input of fuzz_receiver.
FUZZ_FLAGS_fuzz_dispatch = -detect_leaks=0

.PHONY: all deps configure build run test package demo bench clean fuzz fuzz-run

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
	cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

fuzz: deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTORVANE_FUZZ=ON -DTORVANE_TESTS=OFF -DTORVANE_BENCH=OFF \
	    $$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
	cmake --build $(FUZZ_DIR) --target fuzz_all -j $(JOBS)
	$(FUZZ_DIR)/fuzz/fuzz_seed corpus $(wildcard $(RECORDED))

# Findings go to corpus/findings-<target>/, outside the corpus the target reads.
fuzz-run:
	@mkdir -p corpus/$(T) corpus/findings-$(T)
	LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
	  $(FUZZ_DIR)/fuzz/$(T) $(FUZZ_FLAGS_$(T)) -max_total_time=$(SECONDS) -print_final_stats=1 \
	  -artifact_prefix=corpus/findings-$(T)/ corpus/$(T)

clean:
	rm -rf $(BUILD_DIR)
