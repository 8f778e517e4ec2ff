#!/usr/bin/env bash
# Installs the Debian packages Torvane needs to build, run and test, when missing.
# As root it runs apt-get; otherwise it prints the exact line to run and stops.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
          libgtest-dev libgmock-dev libbenchmark-dev libgl-dev
          qt6-svg-dev         # renders the program's icon from its SVG at build time
          dpkg-dev            # dpkg-shlibdeps: the Debian package's library dependencies
          desktop-file-utils  # desktop-file-validate: the install test checks the menu entry
          appstream           # appstreamcli: the install test checks the AppStream file
          help2man            # the manual page is made from the program's --help
          lintian             # the package check (scripts/check-package.sh)
          man-db              # man: the package check reads the installed manual page
          fonts-dejavu-core   # fonts: offscreen pictures need one to draw text
          famfamfam-flag-png  # flag artwork, assembled into the flag picture at build time
          xdg-utils           # xdg-mime: tests check the ed2k/fha handler registration
          xvfb xdotool        # start-up boxes of the real program, answered under a virtual display
          dbus                # dbus-run-session: the notification tests run on a bus of their own
          tzdata              # time zones: the clock test reads the time in several
          linux-perf          # perf: profiling the benchmarks (bench_e2e_login)
          clang libclang-rt-14-dev)  # make fuzz: libFuzzer, ASan and UBSan runtimes

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Torvane needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
