#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${ZK_TEST_BUILD:-$root/build-test}"
ZK_SANITIZE=1 "$root/scripts/build.sh" "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Qt's own allocations at exit are not ours to chase.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
