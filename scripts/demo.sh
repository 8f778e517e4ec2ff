#!/usr/bin/env bash
# make demo: Torvane connected to the simulator's lively demo core (downloads moving,
# servers, uploads, search answers, a chat message now and then), in a program folder of
# its own that is removed afterwards. Nothing of the user's own Torvane is touched.
#
# Builds first (make build) unless DEMO_NO_BUILD=1. BUILD_DIR picks the build tree,
# DEMO_SEED the demo core's records, DEMO_CORE_LOG a file for the core's output (every
# packet the program sends). Ends when Torvane ends, or on SIGTERM/SIGINT, which end
# Torvane (it saves as on Exit); then the core is stopped and the folder removed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
[ "${DEMO_NO_BUILD:-0}" = 1 ] || make -C "$root" build BUILD_DIR="$build"

folder=$(mktemp -d "${TMPDIR:-/tmp}/torvane-demo.XXXXXX")
core_log=${DEMO_CORE_LOG:-$folder/fakecore.log}
core_pid=
program_pid=

stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  trap - EXIT INT TERM
  stop "$program_pid"
  stop "$core_pid"
  rm -rf "$folder"
  echo "demo: stopped; $folder removed"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# A loopback port nobody listens on: connecting is refused. It is taken from outside the
# range the system hands out for ephemeral ports, so that no socket started meanwhile
# (another program's, or a test's running beside the demo) can take it before Torvane
# listens on it; a link port already taken would make Torvane ask whether to start anyway.
free_port() {
  local low=32768 high=60999 port first span
  read -r low high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
  if [ "$high" -lt 64000 ]; then first=$((high + 1)); span=$((65535 - high))
  else first=20000; span=$((low - 20000)); fi
  # A system that hands out nearly every port: any port, as good as it gets.
  [ "$span" -gt 0 ] || { first=49152; span=16000; }
  for _ in $(seq 50); do
    port=$((first + RANDOM % span))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# The core picks its own free port and says which; beside it a whois server that tells
# the servers' countries, so that flags show without the network.
"$build/tools/fakecore/fakecore" --port 0 --demo --seed "${DEMO_SEED:-1}" >"$core_log" 2>&1 &
core_pid=$!
port=
whois_port=
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$core_log")
  whois_port=$(sed -n 's/^whois on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$core_log")
  [ -n "$port" ] && [ -n "$whois_port" ] && break
  kill -0 "$core_pid" 2>/dev/null || { echo "demo: the core did not start:" >&2; cat "$core_log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] && [ -n "$whois_port" ] || { echo "demo: the core did not say its ports" >&2; exit 1; }

# The program connects at start-up to what config.ini names, with the password the core
# takes (the program's default); the download list shows its state colours.
cat >"$folder/config.ini" <<INI
[cfg]
server=127.0.0.1
port=$port
colorlists=1
whoisripe=127.0.0.1:$whois_port
INI
# Another Torvane may hold the usual link port; the demo takes links on a port of its own.
link_port=$(free_port) || { echo "demo: no free loopback port for links" >&2; exit 1; }

"$build/torvane" --dir "$folder" --link-port "$link_port" &
program_pid=$!
echo "demo: core on 127.0.0.1:$port (pid $core_pid), Torvane pid $program_pid, program folder $folder"
set +e
wait "$program_pid"
status=$?
set -e
program_pid=
exit "$status"
