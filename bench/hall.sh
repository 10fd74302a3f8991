#!/usr/bin/env bash
# The hall of fame measured: each demo's verification (a worker's wall and
# CPU time, and the bare replay), then a load on loopback: CLIENTS clients
# sending REQUESTS games (valid ones, the same again, changed ones) to two
# zelvanor-hall servers sharing one private PostgreSQL, every answer checked
# and the database counted after.
# Usage: bench/hall.sh [build dir] [CLIENTS] [REQUESTS]
# Defaults: build-bench, 200, 10000. The build needs -DZELVANOR_BENCH=ON
# (targets zelvanor-hall zelvanor-hall-verify zelvanor-hall-bench zelvanor_data).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build-bench}")"
clients="${2:-200}"
requests="${3:-10000}"
bench="$build/hall/zelvanor-hall-bench"
data="$build/data"

if [ -z "${ZELVANOR_HALL_DATABASE:-}" ]; then
    # Under a private PostgreSQL, made and removed by run_postgres.sh.
    exec "$root/hall/tests/run_postgres.sh" "$0 $build $clients $requests"
fi
work=$(mktemp -d /tmp/zelvanor-hall-bench.XXXXXX)
pids=()
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT

echo "== verification of each game (median of 5)"
"$bench" long "$work/long.zrec" "$data" 10
"$bench" verify "$build/hall/zelvanor-hall-verify" "$data" 5 "$root"/demos/*.zrec "$work/long.zrec"

echo "== load: $clients clients, $requests requests, two servers, one PostgreSQL"
games="${ZELVANOR_HALL_GAMES:-$work/games}"
valid=$((requests * 8 / 10))
# No directory yet is no games (and no end of the script under pipefail).
have=$( (ls "$games" 2>/dev/null || true) | wc -l)
if [ "$have" -lt "$valid" ]; then
    "$bench" games "$valid" "$games" "$data"
fi
for port in 8123 8124; do
    "$build/hall/zelvanor-hall" --listen 127.0.0.1:$port --database "$ZELVANOR_HALL_DATABASE" \
        --pack "$data" >"$work/out.$port" 2>"$work/log.$port" &
    pids+=($!)
done
for port in 8123 8124; do
    for _ in $(seq 100); do grep -q listening "$work/out.$port" 2>/dev/null && break; sleep 0.2; done
done
"$bench" load http://127.0.0.1:8123,http://127.0.0.1:8124 "$games" "$clients" "$requests" 1200 | tee "$work/load.txt"
expected=$(awk '/^load-games/ { print $2 }' "$work/load.txt")
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
stored=$("$bin/psql" "$ZELVANOR_HALL_DATABASE" -tAc "SELECT COUNT(*), COUNT(DISTINCT id) FROM games")
echo "database: $stored games (rows, distinct ids); $expected valid games sent"
[ "$stored" = "$expected|$expected" ] || { echo "database: WRONG COUNT"; exit 1; }
# The servers' CPU and their workers' (waited for), per game replayed.
ticks=$(getconf CLK_TCK)
replays=0
for port in 8123 8124; do
    replays=$((replays + $(curl -s http://127.0.0.1:$port/metrics | awk '/^zelvanor_hall_replay_seconds_count/ { print $2 }')))
done
awk -v t="$ticks" -v n="$replays" '{ cpu += ($14 + $15 + $16 + $17) / t }
    END { printf "cpu: servers and workers %.1f s for %d replays: %.1f ms a replay\n", cpu, n, 1000 * cpu / n }' \
    /proc/${pids[0]}/stat /proc/${pids[1]}/stat
for port in 8123 8124; do
    echo "server $port: $(wc -l <"$work/log.$port") log lines; $(curl -s http://127.0.0.1:$port/metrics |
        awk '/^zelvanor_hall_replay_seconds_(sum|count)/ { printf "%s %s  ", $1, $2 }')"
done
