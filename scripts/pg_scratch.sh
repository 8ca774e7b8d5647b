#!/usr/bin/env bash
# A throw-away PostgreSQL 15 server for the register tests: a cluster in a temporary folder that
# listens only on a Unix socket in that folder (no TCP port is opened).
#   pg_scratch.sh start INFO   starts it and writes the socket folder into the file INFO
#   pg_scratch.sh stop INFO    stops the server named in INFO and removes its folder
# The server refuses to run as root, so under root it runs as the postgres system user.
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
action=${1:?start or stop} info=${2:?the file that names the server}
[[ $info == /* ]] || info=$PWD/$info
# The server's user may not enter the folder this runs from (a clone under /root).
cd /tmp

as_server_user() {
    if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
    [[ -s $info ]] || return 0
    local dir
    dir=$(<"$info")
    if [[ -d $dir/data ]]; then
        as_server_user "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    # Only ever a folder this script made.
    [[ $dir == /tmp/kpxml-pg.* ]] && rm -rf -- "$dir"
    rm -f -- "$info"
}

case $action in
start)
    stop # a server left behind by an interrupted run
    # A short path: a Unix socket's full name must stay under 108 bytes.
    dir=$(mktemp -d /tmp/kpxml-pg.XXXXXX)
    echo "$dir" >"$info"
    # Only the server's user (and root, who runs the tests in CI) may reach the socket: every
    # login on it is trusted.
    [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
    chmod 700 "$dir"
    # --no-sync here and fsync=off below: a throw-away cluster has nothing to keep after a crash.
    as_server_user "$bin/initdb" -D "$dir/data" -U postgres -E UTF8 --no-locale --auth=trust --no-sync \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log"; exit 1; }
    # The role kpxml_clerk logs in with a password, as an office's clerks do; everyone else is
    # trusted on this private socket.
    printf '%s\n' 'local all kpxml_clerk scram-sha-256' 'local all all trust' >"$dir/data/pg_hba.conf"
    as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c max_connections=50" \
        start >/dev/null || { cat "$dir/server.log"; exit 1; }
    echo "PostgreSQL test server on $dir"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop INFO" >&2
    exit 2
    ;;
esac
