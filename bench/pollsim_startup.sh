#!/usr/bin/env bash
# PollSim's start-up with three plot channel files in its folder: the sample init.dat of the
# try-out, 5 MB of TABs on one line, and 1,000,000 lines. Prints for each the time until the
# main window is first painted and the peak resident memory then, in a Release build, offscreen.
# A start-up that has not painted its window by the deadline, or that grows past the memory cap,
# is stopped, and its time and peak so far are given.
# Usage: bench/pollsim_startup.sh [build-dir] [deadline-seconds] [memory-cap-MiB]
#        (defaults: build-bench, 60, 4096)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
deadline="${2:-60}"
cap="${3:-4096}"
source "$root/bench/build_bench.sh"
bench_build "$build" bench_pollsim_startup
program="$build/bench/modbus_master/bench_pollsim_startup"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/normal" "$work/tabs" "$work/lines" "$work/config"
cp "$root/tools/modbus_slave/init.dat" "$work/normal/init.dat"
head -c 5000000 /dev/zero | tr '\0' '\t' >"$work/tabs/init.dat"
{
    cat "$root/tools/modbus_slave/init.dat"
    awk -v n=$((1000000 - $(wc -l <"$root/tools/modbus_slave/init.dat"))) \
        'BEGIN { for (i = 0; i < n; i++) print "Ch\tNote\t1\t1" }'
} >"$work/lines/init.dat"

# One start-up in `folder`; prints its line.
run() {
    local name="$1" folder="$2" out="$work/$1.out"
    (cd "$folder" && XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
        exec "$program" >"$out" 2>/dev/null) &
    local pid=$! start end peak=0 status=""
    start=$(date +%s%N)
    while kill -0 "$pid" 2>/dev/null; do
        peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "$peak")
        end=$(date +%s%N)
        if [ $(((end - start) / 1000000000)) -ge "$deadline" ]; then
            status="not shown after ${deadline} s"
        elif [ "${peak:-0}" -ge $((cap * 1024)) ]; then
            status="not shown, stopped at the ${cap} MiB cap"
        fi
        if [ -n "$status" ]; then
            kill "$pid" 2>/dev/null || true
            break
        fi
        sleep 0.05
    done
    wait "$pid" 2>/dev/null || true
    local size
    size=$(stat -c %s "$folder/init.dat")
    if [ -z "$status" ] && grep -q '^shown_ms=' "$out"; then
        awk -v n="$name" -v s="$size" '{
            split($1, a, "="); split($2, b, "="); split($3, g, "="); boxes = substr($0, index($0, "boxes=") + 6)
            printf "%-16s %10d  %10.0f ms  %8.1f MiB  grid %-9s  boxes: %s\n", n, s, a[2], b[2], g[2], boxes }' "$out"
    else
        [ -n "$status" ] || status="ended without showing its window"
        printf "%-16s %10d  %s after %.1f s, peak %.1f MiB so far\n" "$name" "$size" "$status" \
            "$(echo "($end - $start) / 1000000000" | bc -l)" "$(echo "${peak:-0} / 1024" | bc -l)"
    fi
}

printf "%-16s %10s  %13s  %12s\n" "init.dat" "bytes" "until shown" "peak RSS"
run "sample" "$work/normal"
run "5 MB of TABs" "$work/tabs"
run "1,000,000 lines" "$work/lines"
