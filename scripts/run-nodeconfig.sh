#!/usr/bin/env bash
# Installs what is needed, builds, starts the module simulator on a pseudo-terminal (unit
# address 17, baud code 4) and starts NodeConfig on it: "&CONNECT", then "Read" and "Write".
# The simulator stops when NodeConfig ends.
# Usage: scripts/run-nodeconfig.sh [module_sim options...]   (see module_sim --help)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target NodeConfig module_sim

args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--address 17 --baud-code 4)
sim_out="$(mktemp)"
"$build/tools/module_sim/module_sim" "${args[@]}" >"$sim_out" 2>"$build/module_sim.log" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$sim_out"' EXIT
for _ in $(seq 50); do
    [ -s "$sim_out" ] && break
    sleep 0.1
done
pty="$(head -n 1 "$sim_out")"
echo "module simulator on $pty (its log: $build/module_sim.log)"
NODECONFIG_PORT="$pty" "$build/module_setup/NodeConfig"
