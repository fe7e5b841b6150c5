#!/usr/bin/env bash
# Installs what is needed, builds and starts RecMigrate (its settings file RecMigrate.ini lies
# beside the program). Choose an older relay table (*.db) and a ZkFront record database
# (Relay10.sqlite, by default below ZkFront's folder in DataBase/), then import.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target RecMigrate
"$build/migrate/RecMigrate"
