#!/usr/bin/env bash
# Runs programs on a private PostgreSQL: a cluster made by initdb in a
# temporary directory, listening only on a Unix socket there, run as "nobody"
# when this runs as root, stopped and removed at the end however the programs
# end. Each program gets a fresh database of its own in ZELVANOR_HALL_DATABASE,
# and commands that stop and start the server in ZELVANOR_HALL_DATABASE_STOP
# and ZELVANOR_HALL_DATABASE_START. A server that cannot start is a failure.
# Usage: run_postgres.sh PROGRAM [PROGRAM...]   (a program may be "COMMAND ARGS" in one word)
set -euo pipefail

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
options="-k $dir -c listen_addresses= -p 5432 -c max_connections=100"
"${pg_ctl[@]}" -o "$options" start >/dev/null || { cat "$dir/log" >&2; exit 1; }
export ZELVANOR_HALL_DATABASE_STOP="${pg_ctl[*]} stop -m fast >/dev/null"
export ZELVANOR_HALL_DATABASE_START="${pg_ctl[*]} -o '$options' start >/dev/null"

n=0
for program in "$@"; do
    n=$((n + 1))
    "$bin/psql" -h "$dir" -U hall -d postgres -qc "CREATE DATABASE hall_$n" >/dev/null
    export ZELVANOR_HALL_DATABASE="postgresql://hall@/hall_$n?host=$dir"
    $program
done
