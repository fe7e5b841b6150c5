#!/usr/bin/env bash
# Installs what is needed, builds and starts RecMigrate ready to migrate: it writes a small older
# relay table (Relay.DB, 12 rows, with pxlib) beside the program, makes sure ZkFront's record
# database exists (DataBase/Relay10.sqlite beside ZkFront, created as ZkFront creates it when
# missing), and sets both paths in RecMigrate.ini. One click on the import arrow appends the rows
# to that database; ZkFront's database window then lists them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tryout.sh"
tryout_build RecMigrate paradox_writer

program="$build/migrate"
table="$program/Relay.DB"
database="$build/front/DataBase/Relay10.sqlite"
args=()
[ -f "$database" ] || args=(--record-database "$database")
"$build/tools/paradox_writer/paradox_writer" "${args[@]}" "$table"
printf '[SOURCE_DB]\nSRC_Path0=%s\n\n[DEST_DB]\nDEST_Path0=%s\n' "$table" "$database" \
    >"$program/RecMigrate.ini"
echo "Source: $table"
echo "Destination: $database"
"$program/RecMigrate"
