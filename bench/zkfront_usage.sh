#!/usr/bin/env bash
# Starts ZkFront against the relay simulator and prints its average CPU use (percent of one
# core) and peak resident memory over a run.
# Usage: bench/zkfront_usage.sh [seconds] [build-dir]   (defaults: 60, build-bench)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build-bench}"
source "$root/bench/build_bench.sh"
bench_build "$build" ZkFront relay_sim

work="$(mktemp -d)"
sim_out="$work/sim.out"
"$build/tools/relay_sim/relay_sim" >"$sim_out" 2>/dev/null &
sim=$!
trap 'kill $sim ${front:-} 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$sim_out" ] && break; sleep 0.1; done
pty="$(head -n 1 "$sim_out")"

# A copy of the program in its own folder, so its settings file is its own.
cp "$build/front/ZkFront" "$work/ZkFront"
printf '[ComPort]\r\nPort=%s\r\n' "$pty" >"$work/ZkFront.ini"
(cd "$work" && QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec ./ZkFront 2>"$work/zkfront.log") &
front=$!
sleep 3 # start-up and first replies are not part of the steady figure

ticks() { awk '{print $14 + $15}' "/proc/$front/stat"; }
hz=$(getconf CLK_TCK)
start=$(ticks)
rss_start=$(awk '/VmRSS/ {print $2}' "/proc/$front/status")
sleep "$seconds"
end=$(ticks)
rss_end=$(awk '/VmRSS/ {print $2}' "/proc/$front/status")
peak=$(awk '/VmHWM/ {print $2}' "/proc/$front/status")
awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" -v p="$peak" -v a="$rss_start" -v b="$rss_end" 'BEGIN {
    printf "ZkFront over %d s: CPU %.2f %% of one core, peak RSS %.1f MiB, RSS %.1f -> %.1f MiB\n",
        s, 100 * t / hz / s, p / 1024, a / 1024, b / 1024 }'
