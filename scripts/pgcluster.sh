#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster for the tests, on loopback only.
#   scripts/pgcluster.sh start DIR PORT   creates the cluster in DIR and starts it
#   scripts/pgcluster.sh stop DIR         stops it and removes DIR
# The server refuses to run as root: it runs as the postgres user. The superuser "postgres"
# logs in without a password from this machine; every other role needs its password.
set -euo pipefail
PGBIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$PGBIN" ]; then
  echo "pgcluster: the postgresql package is not installed (scripts/install.sh installs it)" >&2
  exit 1
fi
AS=()
if [ "$(id -u)" -eq 0 ]; then AS=(runuser -u postgres --); fi
cmd="${1:-}"
dir="${2:-}"
case "$cmd" in
  start)
    port="${3:-55432}"
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
    "${AS[@]}" "$PGBIN/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    cat >"$dir/data/pg_hba.conf" <<HBA
local all postgres trust
host all postgres 127.0.0.1/32 trust
host all all 127.0.0.1/32 scram-sha-256
HBA
    "${AS[@]}" "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null
    ;;
  stop)
    if [ -d "$dir/data" ]; then
      "${AS[@]}" "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start DIR [PORT] | stop DIR" >&2
    exit 2
    ;;
esac
