#!/bin/sh
# Wakeups per second and CPU share of the real program while it sits connected and idle:
# build/torvane (offscreen) against build/tools/fakecore/fakecore on a loopback port.
#
#   bench/idle_load.sh [BUILD_DIR] [SECONDS]     defaults: build 60
#
# Wakeups are context switches (voluntary + involuntary) from /proc/PID/status, of the
# main thread and of all threads; CPU is utime + stime from /proc/PID/stat over the
# measured span.
set -eu
build=${1:-build}
span=${2:-60}
work=$(mktemp -d)
core_pid=
prog_pid=
cleanup() {
    [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
    [ -n "$core_pid" ] && kill "$core_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

"$build/tools/fakecore/fakecore" --port 0 >"$work/core.log" 2>&1 &
core_pid=$!
port=
for _ in $(seq 50); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/core.log")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "fakecore did not start" >&2; exit 1; }

mkdir -p "$work/dir"
printf '[cfg]\nserver=127.0.0.1\nport=%s\n' "$port" >"$work/dir/config.ini"
QT_QPA_PLATFORM=offscreen "$build/torvane" --dir "$work/dir" >"$work/torvane.log" 2>&1 &
prog_pid=$!

# Connected: the program has answered the greeting with its password (opcode 5).
for _ in $(seq 100); do
    grep -q '<- opcode 5 ' "$work/core.log" && break
    sleep 0.1
done
grep -q '<- opcode 5 ' "$work/core.log" || { echo "the program did not connect" >&2; exit 1; }
sleep 3  # let start-up work settle

switches() {  # voluntary + involuntary of the files given
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "$@"
}
per_thread() {  # "tid switches" for every thread alive now
    for f in /proc/"$prog_pid"/task/*/status; do
        tid=${f%/status}
        echo "${tid##*/} $(switches "$f" 2>/dev/null || echo 0)"
    done
}
cpu_ticks() {  # utime + stime; the command name may hold blanks, so count after ")"
    sed 's/.*) //' "/proc/$prog_pid/stat" | awk '{ print $12 + $13 }'
}
hz=$(getconf CLK_TCK)
main0=$(switches "/proc/$prog_pid/status")
per_thread >"$work/threads0"
cpu0=$(cpu_ticks)
t0=$(date +%s.%N)
sleep "$span"
main1=$(switches "/proc/$prog_pid/status")
per_thread >"$work/threads1"
# Threads alive at both ends count their difference, threads started meanwhile all of
# theirs; a thread that ended meanwhile is not seen.
all=$(awk 'NR == FNR { before[$1] = $2; next } { n += $2 - ($1 in before ? before[$1] : 0) } END { print n }' \
    "$work/threads0" "$work/threads1")
cpu1=$(cpu_ticks)
t1=$(date +%s.%N)
threads=$(ls "/proc/$prog_pid/task" | wc -l)

awk -v m0="$main0" -v m1="$main1" -v all="$all" -v c0="$cpu0" -v c1="$cpu1" \
    -v t0="$t0" -v t1="$t1" -v hz="$hz" -v th="$threads" 'BEGIN {
    s = t1 - t0
    printf "connected and idle for %.1f s (%d threads)\n", s, th
    printf "wakeups/s main thread: %.1f\n", (m1 - m0) / s
    printf "wakeups/s all threads: %.1f\n", all / s
    printf "CPU: %.3f %% (%d ticks of 1/%d s)\n", 100 * (c1 - c0) / hz / s, c1 - c0, hz
}'
