# Sourced by the figure scripts: bench_build DIR TARGET... builds the targets in DIR, a Release
# build with the benchmarks and without the tests, configured on first use.
bench_build() {
    local build="$1"
    shift
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF \
            -DZK_BUILD_BENCH=ON >/dev/null
    fi
    cmake --build "$build" --parallel 4 --target "$@" >/dev/null
}
