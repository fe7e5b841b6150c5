#!/usr/bin/env bash
# RecMigrate's rows per second (100,000 rows) beside the sqlite3 shell's .import of the same rows,
# in one run of a Release build. Usage: bench/migrate/run_bench.sh [benchmark args...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build-bench"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF \
    -DZK_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel 4 --target bench_migrate
"$build/bench/migrate/bench_migrate" --benchmark_counters_tabular=true "$@"
