#!/usr/bin/env bash
# Installs what is needed, builds, starts the relay simulator on a pseudo-terminal and starts
# ZkFront against it. The simulator stops when ZkFront ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target ZkFront relay_sim

sim_out="$(mktemp)"
"$build/tools/relay_sim/relay_sim" --log >"$sim_out" 2>"$build/relay_sim.log" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$sim_out"' EXIT
for _ in $(seq 50); do
    [ -s "$sim_out" ] && break
    sleep 0.1
done
pty="$(head -n 1 "$sim_out")"
echo "relay simulator on $pty (its log: $build/relay_sim.log)"

zkfront="$build/front/ZkFront"
ini="$build/front/ZkFront.ini"
if [ -f "$ini" ] && grep -q '^\[ComPort\]' "$ini"; then
    sed -i "/^\[ComPort\]/,/^\[/ s|^Port=.*|Port=$pty|" "$ini"
else
    printf '[ComPort]\nPort=%s\n' "$pty" >>"$ini"
fi
"$zkfront"
