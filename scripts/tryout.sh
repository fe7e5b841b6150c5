# Shared by the run-*.sh try-out scripts (sourced, not run): `root` and `build` are set.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

# Installs what is needed and builds the given targets (no sanitizers).
tryout_build() {
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --parallel "$(nproc)" --target "$@"
}

# Starts a simulator that prints its pty on its first line: tryout_sim NAME PROGRAM [ARGS...].
# Its standard error goes to $build/NAME.log; it stops when the script ends. Sets `pty`.
tryout_sim() {
    local name="$1"
    shift
    sim_out="$(mktemp)"
    "$@" >"$sim_out" 2>"$build/$name.log" &
    sim=$!
    trap 'kill $sim 2>/dev/null || true; rm -f "$sim_out"' EXIT
    for _ in $(seq 50); do
        [ -s "$sim_out" ] && break
        sleep 0.1
    done
    pty="$(head -n 1 "$sim_out")"
    echo "$name on $pty (its log: $build/$name.log)"
}
