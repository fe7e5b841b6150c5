#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes the extractors.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZK_BUILD_TESTS=OFF -DZK_BUILD_FUZZ=ON
cmake --build "$build" --target fuzz_extraction --parallel "$(nproc)"
corpus="$build/corpus"
mkdir -p "$corpus"
"$build/fuzz/fuzz_extraction" -max_total_time="${1:-60}" -max_len=4096 -print_final_stats=1 "$corpus"
