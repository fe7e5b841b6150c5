#!/usr/bin/env bash
# Installs what is needed, builds, starts the module simulator on a pseudo-terminal (unit
# address 17, baud code 4) and starts NodeConfig on it: "&CONNECT", then "Read" and "Write".
# The simulator stops when NodeConfig ends.
# Usage: scripts/run-nodeconfig.sh [module_sim options...]   (see module_sim --help)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tryout.sh"
tryout_build NodeConfig module_sim

args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--address 17 --baud-code 4)
tryout_sim module_sim "$build/tools/module_sim/module_sim" "${args[@]}"
NODECONFIG_PORT="$pty" "$build/module_setup/NodeConfig"
