#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and the classroom benchmark: made in a temporary
# folder, reachable only through a Unix socket in a private (0700) folder, stopped and deleted when
# the command ends, also when it fails.
#
#   scripts/pg-cluster.sh run [--durable] COMMAND...   runs COMMAND with the cluster up; it finds the
#        server through TYPORIA_PG_HOST (the socket folder), TYPORIA_PG_PORT and TYPORIA_PG_USER (a
#        superuser that needs no password), and restarts it with `scripts/pg-cluster.sh restart`.
#        Without --durable the cluster skips fsync: fast, and a clean restart still keeps every commit.
#   scripts/pg-cluster.sh restart                      restarts the cluster of the surrounding `run`.
#
# The role "typoria_pw" must give a password (scram-sha-256); every other role is trusted on the
# socket. initdb refuses to run as root: as root the cluster runs as the "postgres" system user.
#
# When the cluster cannot be started COMMAND still runs, without the variables: the PostgreSQL test
# cases then fail. TYPORIA_NO_PG=1 skips the cluster, and the tests skip their PostgreSQL cases.
set -euo pipefail

pg_bin() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
  if [ -z "$d" ] || [ ! -x "$d/initdb" ]; then
    echo "pg-cluster: no PostgreSQL server found (/usr/lib/postgresql/*/bin)" >&2
    return 1
  fi
  echo "$d"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

start_cluster() {
  local base=$1 durable=$2 bin port
  bin=$(pg_bin) || return 1
  port=$((20000 + ($$ % 20000)))
  chmod 0700 "$base"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$base"; fi
  as_owner "$bin/initdb" -D "$base/data" -U typoria_admin --auth=trust -E UTF8 --no-locale -N \
    >"$base/initdb.log" 2>&1 || { cat "$base/initdb.log" >&2; return 1; }
  as_owner mkdir -m 0700 "$base/sock"
  {
    echo "listen_addresses = ''"
    echo "unix_socket_directories = '$base/sock'"
    echo "unix_socket_permissions = 0700"
    echo "port = $port"
    echo "max_connections = 200"
    echo "password_encryption = 'scram-sha-256'"
    if [ "$durable" = 0 ]; then
      echo "fsync = off"
      echo "full_page_writes = off"
    fi
  } | as_owner tee -a "$base/data/postgresql.conf" >/dev/null
  printf 'local all typoria_pw scram-sha-256\nlocal all all trust\n' |
    as_owner tee "$base/data/pg_hba.conf" >/dev/null
  as_owner "$bin/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 30 start >/dev/null ||
    { cat "$base/server.log" >&2; return 1; }
  export TYPORIA_PG_HOST="$base/sock" TYPORIA_PG_PORT="$port" TYPORIA_PG_USER=typoria_admin
  export TYPORIA_PG_DIR="$base" TYPORIA_PG_SCRIPT="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
}

stop_cluster() {
  local base=$1 bin
  if [ -f "$base/data/postmaster.pid" ] && bin=$(pg_bin); then
    as_owner "$bin/pg_ctl" -D "$base/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$base"
}

case "${1:-}" in
run)
  shift
  durable=0
  if [ "${1:-}" = "--durable" ]; then durable=1; shift; fi
  if [ "${TYPORIA_NO_PG:-}" = 1 ]; then exec "$@"; fi
  if [ -n "${TYPORIA_PG_HOST:-}" ]; then exec "$@"; fi # a cluster is already there
  base=$(mktemp -d /tmp/typoria-pg.XXXXXX)
  trap 'stop_cluster "$base"' EXIT
  trap 'exit 130' INT TERM
  if ! start_cluster "$base" "$durable"; then
    echo "pg-cluster: the PostgreSQL cluster did not start; its test cases will fail" >&2
  fi
  set +e
  "$@"
  rc=$?
  exit $rc
  ;;
restart)
  : "${TYPORIA_PG_DIR:?restart only inside scripts/pg-cluster.sh run}"
  bin=$(pg_bin)
  as_owner "$bin/pg_ctl" -D "$TYPORIA_PG_DIR/data" -l "$TYPORIA_PG_DIR/server.log" -m fast -w -t 30 \
    restart >/dev/null
  ;;
*)
  sed -n '2,17p' "$0" >&2
  exit 2
  ;;
esac
