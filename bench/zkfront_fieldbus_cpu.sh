#!/usr/bin/env bash
# ZkFront's CPU use (percent of one core) while the relay's fieldbus module repeats its address
# request at line speed, with page 7 shown and with page 0 shown, in a Release build. The
# window is shown on a virtual X display when xvfb-run is there, otherwise offscreen.
# Usage: bench/zkfront_fieldbus_cpu.sh [seconds] [build-dir] [requests per second]
#        (defaults: 20, build-bench, 480)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
build="${2:-$root/build-bench}"
rate="${3:-480}"
source "$root/bench/build_bench.sh"
bench_build "$build" zkfront_fieldbus_cpu
run() {
    if command -v xvfb-run >/dev/null; then
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}
for page in 7 0; do
    run "$build/bench/zkfront_fieldbus_cpu" "$seconds" "$page" "$rate" 2>/dev/null
done
