#!/usr/bin/env bash
# The hall of fame measured: each demo's verification (a worker's wall and
# CPU time, and the bare replay); what the workers alone verify on this
# machine (one process a core replaying distinct one-minute games, no
# server); then CLIENTS clients sending those games to one zelvanor-hall on
# SQLite, to one on PostgreSQL, and to three behind nginx (the packaged
# example) sharing one PostgreSQL, one of them killed in the middle. Each
# server's rate is given as a fraction of the workers' alone; every game
# answered 201 is looked for in the database after.
# Usage: bench/hall.sh [build dir] [CLIENTS] [GAMES]
# Defaults: build-bench, 64, 6000. The build needs -DZELVANOR_BENCH=ON
# (targets zelvanor-hall zelvanor-hall-verify zelvanor-hall-bench zelvanor_data).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build-bench}")"
clients="${2:-64}"
count="${3:-6000}"
bench="$build/hall/zelvanor-hall-bench"
hall="$build/hall/zelvanor-hall"
data="$build/data"

if [ -z "${ZELVANOR_HALL_DATABASE:-}" ]; then
    # Under a private PostgreSQL, made and removed by run_postgres.sh.
    exec "$root/hall/tests/run_postgres.sh" "$0 $build $clients $count"
fi
work=$(mktemp -d /tmp/zelvanor-hall-bench.XXXXXX)
chmod 755 "$work"
pids=()
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
cores=$(nproc)

echo "== verification of each game (median of 5)"
"$bench" long "$work/long.zrec" "$data" 1
"$bench" verify "$build/hall/zelvanor-hall-verify" "$data" 5 "$root"/demos/*.zrec "$work/long.zrec"

# Distinct games of about a minute of play, recorded by a few processes at
# once, each of another hand; those whose play or opening another has (the
# hall takes a play once) are left out.
games="${ZELVANOR_HALL_GAMES:-$work/games}"
have=$( (ls "$games" 2>/dev/null || true) | wc -l)
if [ "$have" -lt "$count" ]; then
    rm -rf "$games"
    per=$(((count * 3 / 2 + 7) / 8))
    for k in 0 1 2 3 4 5 6 7; do "$bench" longgames "$per" "$games" "$data" $((k * per)) 1 & done
    wait
    "$bench" distinct "$data" "$cores" "$games"
fi
have=$(ls "$games" | wc -l)
[ "$have" -ge "$count" ] || count=$have

# What the workers alone verify, measured before and after each server's
# run: the machine is shared, and its load changes from one minute to the next.
alone() {
    "$bench" alone "$data" "$cores" "$games" | tee -a "$work/alone.txt" | awk '/^alone:/ { print $(NF - 1) }'
}

# Starts zelvanor-hall on PORT with DATABASE and more options; waits until it listens.
serve() {
    local port=$1 database=$2
    shift 2
    "$hall" --listen 127.0.0.1:"$port" --database "$database" --pack "$data" \
        --passes-per-minute 1000000000 "$@" >"$work/out.$port" 2>"$work/log.$port" &
    pids+=($!)
    for _ in $(seq 100); do grep -q listening "$work/out.$port" 2>/dev/null && break; sleep 0.2; done
}

# load NAME URL: the games from $clients clients, the fraction of the
# workers' rate (the mean of the runs just before and just after).
load() {
    local name=$1 url=$2 before after
    echo "== $name: $clients clients, $(ls "$games" | wc -l) distinct one-minute games (load: $(uptime | sed 's/.*load average: //'))"
    before=$(alone)
    ZELVANOR_HALL_CREATED="$work/created.$name" "$bench" load "$url" "$games" "$clients" "$count" 1200 distinct |
        tee "$work/load.$name"
    after=$(alone)
    awk -v a="$before" -v b="$after" -v name="$name" '/^load-rate/ {
        printf "%s: %.0f games/s, %.0f%% of the workers alone (%.0f and %.0f games/s, %d processes, just before and after)\n",
            name, $2, 200 * $2 / (a + b), a, b, cores }' cores="$cores" "$work/load.$name"
    echo "$name: load after: $(uptime | sed 's/.*load average: //')"
}

# Every game answered 201 is in the PostgreSQL database, whole.
stored_in_postgres() {
    local name=$1
    "$pgbin/psql" "$ZELVANOR_HALL_DATABASE" -tAc "SELECT id FROM games" | sort >"$work/stored.$name"
    sort "$work/created.$name" >"$work/created.$name.sorted"
    local missing
    missing=$(comm -23 "$work/created.$name.sorted" "$work/stored.$name" | wc -l)
    echo "$name: $(wc -l <"$work/created.$name") games answered 201, $(wc -l <"$work/stored.$name") stored, $missing answered 201 and missing"
    [ "$missing" -eq 0 ] || { echo "$name: GAMES LOST"; exit 1; }
}

serve 8131 "$work/hall.sqlite"
load sqlite http://127.0.0.1:8131
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
stored=$(sqlite3 "$work/hall.sqlite" "SELECT COUNT(*) FROM games" 2>/dev/null || echo "?")
echo "sqlite: $stored games stored"

serve 8132 "$ZELVANOR_HALL_DATABASE"
load postgresql http://127.0.0.1:8132
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
stored_in_postgres postgresql
"$pgbin/psql" "$ZELVANOR_HALL_DATABASE" -qc "TRUNCATE games"

# Three servers behind the packaged nginx example, made to listen on
# loopback without TLS and without its per-address request limit (every
# client here is 127.0.0.1); the third server is killed halfway.
nport=8130
mkdir -p "$work/nginx"
chmod 777 "$work/nginx"
{
    echo "daemon off; worker_processes 4; pid $work/nginx/nginx.pid; error_log $work/nginx/error.log;"
    [ "$(id -u)" -eq 0 ] && echo "user root;"
    echo "events { worker_connections 4096; }"
    echo "http { access_log off;"
    echo "client_body_temp_path $work/nginx/body; proxy_temp_path $work/nginx/proxy;"
    echo "fastcgi_temp_path $work/nginx/fastcgi; uwsgi_temp_path $work/nginx/uwsgi; scgi_temp_path $work/nginx/scgi;"
    sed -e 's/server 127.0.0.1:8024;/server 127.0.0.1:8134;\n    server 127.0.0.1:8135;/' \
        -e 's/server 127.0.0.1:8023;/server 127.0.0.1:8133;/' \
        -e "s/listen 443 ssl http2;/listen 127.0.0.1:$nport;/" \
        -e '/ssl_certificate/d' -e '/limit_req zone=/d' \
        "$root/packaging/zelvanor-hall.nginx.conf"
    echo "}"
} >"$work/nginx/nginx.conf"
/usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
pids+=($!)
for port in 8133 8134 8135; do serve $port "$ZELVANOR_HALL_DATABASE" --trusted-proxy 127.0.0.1; done
victim=${pids[-1]}
for _ in $(seq 50); do curl -sf http://127.0.0.1:$nport/health >/dev/null && break; sleep 0.2; done
(
    # Killed once a third of the games are answered.
    for _ in $(seq 600); do
        [ -f "$work/created.three" ] && [ "$(wc -l <"$work/created.three")" -ge $((count / 3)) ] && break
        sleep 0.05
    done
    kill -9 "$victim"
    echo "three: server 8135 killed (SIGKILL) after $(wc -l <"$work/created.three") games answered 201"
) &
killer=$!
load three http://127.0.0.1:$nport
wait "$killer"
stored_in_postgres three
rows=$("$pgbin/psql" "$ZELVANOR_HALL_DATABASE" -tAc "SELECT COUNT(*), COUNT(DISTINCT id) FROM games")
echo "three: database $rows (rows, distinct ids) for $count games sent"
[ "$rows" = "$count|$count" ] || { echo "three: WRONG COUNT"; exit 1; }
for port in 8133 8134; do
    echo "server $port: $(curl -s http://127.0.0.1:$port/metrics | awk '/^zelvanor_hall_games_stored_total/ { print $2 }') games stored"
done
