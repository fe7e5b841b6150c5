#!/usr/bin/env bash
# ZkFront's start-up time and peak memory with oversized files in its folders, each case beside
# a normal start in the same run.
#
# Start-up is the time from starting the program until the relay simulator sees its first
# request. The poll sends that request about 1.2 s after the main window is shown, so every
# figure includes that wait. Peak memory is VmHWM at that moment. A start that sends nothing
# within the time-out shows "> N s" and the peak reached by then.
#
# The cases: the company address file ZK9Files/ZKr9.pr2 of 50 MB and of 5 MB (lines of 9
# bytes), and the settings file ZkFront.ini of 50 MB and of 5 MB (a valid [ComPort] section
# naming the simulator's pty, then a section of 1,000,000 or 100,000 lines of 50 bytes). A
# normal start has a three-line address file and the [ComPort] section alone.
#
# Usage: bench/zkfront_startup.sh [build-dir] [time-out seconds]   (defaults: build-bench, 180)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
limit="${2:-180}"
source "$root/bench/build_bench.sh"
bench_build "$build" ZkFront relay_sim
front_bin="$build/front/ZkFront"
sim_bin="$build/tools/relay_sim/relay_sim"

work="$(mktemp -d)"
sim=""
front=""
stop() {
    local p
    for p in $front $sim; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    front=""
    sim=""
}
trap 'stop; rm -rf "$work"' EXIT

# The files of the cases, made once.
lines() { # count format
    awk -v n="$1" -v f="$2" 'BEGIN { for (i = 1; i <= n; i++) printf f, i }'
}
lines 5555555 '%07d\r\n' >"$work/pr2-50MB" # 9 bytes a line
lines 555555 '%07d\r\n' >"$work/pr2-5MB"
printf '1 Main Road\r\nIndustria\r\nCape Town\r\n' >"$work/pr2-normal"
{ printf '[Notes]\r\n'; lines 1000000 'Note%07d=abcdefghijklmnopqrstuvwxyz0123456789\r\n'; } \
    >"$work/ini-50MB"                                      # 50 bytes a line
{ printf '[Notes]\r\n'; lines 100000 'Note%07d=abcdefghijklmnopqrstuvwxyz0123456789\r\n'; } \
    >"$work/ini-5MB"
: >"$work/ini-normal"
# A profile record naming the company: without it the address file is not read.
{ printf '\x04Acme'; head -c 211 /dev/zero; } >"$work/prf"

# One start; sets `ms` (milliseconds until the first request; -1 when none came within the
# time-out, -2 when the program ended first) and `kib` (VmHWM).
run() { # address-file ini-tail
    local dir="$work/run"
    rm -rf "$dir"
    mkdir -p "$dir/ZK9Files"
    # A copy of the program in its own folder, so its settings file is its own.
    cp "$front_bin" "$dir/ZkFront"
    cp "$work/prf" "$dir/ZK9Files/ZKr9.prf"
    cp "$1" "$dir/ZK9Files/ZKr9.pr2"
    "$sim_bin" --log >"$dir/sim.out" 2>"$dir/sim.log" &
    sim=$!
    for _ in $(seq 100); do [ -s "$dir/sim.out" ] && break; sleep 0.05; done
    local pty
    pty="$(head -n 1 "$dir/sim.out")"
    { printf '[ComPort]\r\nPort=%s\r\n' "$pty"; cat "$2"; } >"$dir/ZkFront.ini"

    local start now
    ms=-2
    kib=0
    start=$(date +%s%N)
    (cd "$dir" && QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec ./ZkFront 2>"$dir/front.log") &
    front=$!
    while kill -0 "$front" 2>/dev/null; do
        now=$(date +%s%N)
        kib=$(awk '/VmHWM/ {print $2}' "/proc/$front/status" 2>/dev/null || echo "$kib")
        if grep -q '^rx ' "$dir/sim.log"; then
            ms=$(((now - start) / 1000000))
            break
        fi
        if [ $(((now - start) / 1000000000)) -ge "$limit" ]; then
            ms=-1
            break
        fi
        sleep 0.01
    done
    stop
}

show() { # milliseconds KiB
    local time
    case "$1" in
    -1) time="> $limit s" ;;
    -2) time="ended" ;;
    *) time=$(awk -v m="$1" 'BEGIN { printf "%.2f s", m / 1000 }') ;;
    esac
    awk -v t="$time" -v k="$2" 'BEGIN { printf "%10s %9.1f MiB", t, k / 1024 }'
}

echo "ZkFront start-up until the relay simulator sees the first request, and peak memory (VmHWM)"
echo "build: $build; time-out $limit s"
printf '%-18s | %-24s | %-24s\n' "case" "normal start" "with the case's file"
for c in "ZKr9.pr2 50 MB:pr2-50MB:ini-normal" "ZKr9.pr2 5 MB:pr2-5MB:ini-normal" \
    "ZkFront.ini 50 MB:pr2-normal:ini-50MB" "ZkFront.ini 5 MB:pr2-normal:ini-5MB"; do
    IFS=: read -r name pr2 ini <<<"$c"
    run "$work/pr2-normal" "$work/ini-normal"
    normal="$(show "$ms" "$kib")"
    run "$work/$pr2" "$work/$ini"
    printf '%-18s | %s | %s\n' "$name" "$normal" "$(show "$ms" "$kib")"
done
