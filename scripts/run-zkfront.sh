#!/usr/bin/env bash
# Installs what is needed, builds, starts the relay simulator on a pseudo-terminal and starts
# ZkFront against it. The simulator stops when ZkFront ends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tryout.sh"
tryout_build ZkFront relay_sim

tryout_sim relay_sim "$build/tools/relay_sim/relay_sim" --log

zkfront="$build/front/ZkFront"
ini="$build/front/ZkFront.ini"
if [ -f "$ini" ] && grep -q '^\[ComPort\]' "$ini"; then
    sed -i "/^\[ComPort\]/,/^\[/ s|^Port=.*|Port=$pty|" "$ini"
else
    printf '[ComPort]\nPort=%s\n' "$pty" >>"$ini"
fi
"$zkfront"
