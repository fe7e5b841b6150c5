#!/usr/bin/env bash
# Installs what is needed, builds PollSim, starts the pymodbus slave (units 1, 3 and 7) on a
# pseudo-terminal pair and starts PollSim. In PollSim, "&Comm Setup..." > Port: type the line
# this script prints and check "Port open". The slave stops when PollSim ends.
# Usage: scripts/run-pollsim.sh [slave options...]   (see modbus_slave.py --help)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tryout.sh"
tryout_build PollSim

# The line lives in a folder of this run's own: a fixed name in a shared /tmp could be taken, or
# replaced, by another user.
linedir="$(mktemp -d "${TMPDIR:-/tmp}/pollsim.XXXXXX")"
line="$linedir/line"
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--unit 1 --unit 3 --unit 7)
out="$linedir/slave.out"
/usr/bin/python3 "$root/tools/modbus_slave/modbus_slave.py" --pty "$line" "${args[@]}" \
    >"$out" 2>"$build/modbus_slave.log" &
slave=$!
trap 'kill $slave 2>/dev/null || true; wait $slave 2>/dev/null || true; rm -rf "$linedir"' EXIT
for _ in $(seq 100); do
    grep -q READY "$out" && break
    sleep 0.1
done
echo "pymodbus slave on $line (its log: $build/modbus_slave.log)"
echo "In PollSim: &Comm Setup... > Port: $line > Port open > OK"
# PollSim reads its plot channels from "init.dat" in the current folder: a try-out folder gets a
# sample mapped to the slave's units, with the boxes of the first six channels ticked so the plot
# draws at once (a copy edited since the sample last changed is kept).
tryout="$build/pollsim-tryout"
mkdir -p "$tryout"
cp -u "$root/tools/modbus_slave/init.dat" "$tryout/"
cd "$tryout"
"$build/modbus_master/PollSim"
