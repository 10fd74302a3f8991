#!/usr/bin/env bash
# Runs the hall's storage and server tests on a private PostgreSQL: a cluster
# made by initdb in a temporary directory, listening only on a Unix socket
# there, run as "nobody" when the tests run as root, stopped and removed at
# the end however the tests end. A server that cannot start fails the test.
# Usage: run_postgres.sh STORE_TEST SERVER_TEST
set -euo pipefail
store_test="$1"
server_test="$2"

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "run_postgres.sh: no PostgreSQL server (scripts/setup.sh installs it)" >&2
    exit 1
fi
dir=$(mktemp -d /tmp/zelvanor-hall-pg.XXXXXX)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    # PostgreSQL refuses to run as root.
    chown nobody "$dir"
    as_owner=(runuser -u nobody --)
fi
pg_ctl=("${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w)
cleanup() {
    "${pg_ctl[@]}" stop -m immediate >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT

"${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U hall --auth=trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
options="-k $dir -c listen_addresses= -p 5432 -c fsync=off"
"${pg_ctl[@]}" -o "$options" start >/dev/null || { cat "$dir/log" >&2; exit 1; }
for db in hall_store hall_server; do
    "$bin/psql" -h "$dir" -U hall -d postgres -qc "CREATE DATABASE $db" >/dev/null
done

export ZELVANOR_HALL_DATABASE="postgresql://hall@/hall_store?host=$dir"
"$store_test"
export ZELVANOR_HALL_DATABASE="postgresql://hall@/hall_server?host=$dir"
# The restart test stops and starts the database under a running server.
export ZELVANOR_HALL_DATABASE_STOP="${pg_ctl[*]} stop -m fast >/dev/null"
export ZELVANOR_HALL_DATABASE_START="${pg_ctl[*]} -o '$options' start >/dev/null"
"$server_test"
