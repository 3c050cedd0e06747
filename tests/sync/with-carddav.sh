#!/usr/bin/env bash
# Runs a test against a real CardDAV server: Radicale on 127.0.0.1, on a free port, with a
# temporary storage and no authentication, stopped by its process id when the test ends. The
# test finds the server's principal URL in QUORVANE_CARDDAV_URL (any user name is let in; each
# user owns the collections under its own path), and vdirsyncer and khard on PATH.
#   with-carddav.sh TEST [ARGUMENTS]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
"$here/../../scripts/ensure-packages.sh" radicale vdirsyncer khard curl python3

work="$(mktemp -d)"
server=""
stop() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT

# A free port, asked of the system; another program may take it before Radicale binds it, and
# then Radicale ends: a new port is tried, three times at most.
started=""
for _ in 1 2 3; do
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    cat >"$work/radicale.conf" <<EOF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[rights]
type = owner_only
[storage]
filesystem_folder = $work/collections
[logging]
level = warning
EOF
    radicale -C "$work/radicale.conf" >"$work/radicale.log" 2>&1 &
    server=$!
    # Up in well under a second; a server that does not answer in ten is reported, not waited for.
    for _ in $(seq 100); do
        kill -0 "$server" 2>/dev/null || break
        if curl -s -o /dev/null "http://127.0.0.1:$port/"; then
            started=yes
            break
        fi
        sleep 0.1
    done
    [ -n "$started" ] && break
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
done
if [ -z "$started" ]; then
    echo "Radicale did not start on 127.0.0.1:" >&2
    cat "$work/radicale.log" >&2
    exit 1
fi

export QUORVANE_CARDDAV_URL="http://127.0.0.1:$port/quorvane/"
status=0
"$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$work/radicale.log" ]; then
    echo "Radicale's log:" >&2
    cat "$work/radicale.log" >&2
fi
exit "$status"
