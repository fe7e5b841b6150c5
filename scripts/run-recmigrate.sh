#!/usr/bin/env bash
# Installs what is needed, builds and starts RecMigrate (its settings file RecMigrate.ini lies
# beside the program). Choose an older relay table (*.db) and a ZkFront record database
# (Relay10.sqlite, by default below ZkFront's folder in DataBase/), then import.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tryout.sh"
tryout_build RecMigrate
"$build/migrate/RecMigrate"
