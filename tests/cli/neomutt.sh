#!/usr/bin/env bash
# NeoMutt with the lists, as a user meets it, in tmux, the screen read back: a recipient completed
# through quorvane-cli query (the query key in the index, Ctrl-T at the To: prompt), and the sender
# of a mail in the inbox added with the add-email macro, twice.
# Usage: neomutt.sh QUORVANE_CLI. Exits 77 (skipped) where NeoMutt cannot be installed.
set -euo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/ensure-packages.sh" neomutt tmux >/dev/null 2>&1 || true
if ! command -v neomutt >/dev/null || ! command -v tmux >/dev/null; then
    echo "SKIP: neomutt or tmux cannot be installed here"
    exit 77
fi

work=$(mktemp -d)
socket="quorvane-neomutt-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/home" "$work/lists" "$work/Mail"
# A message as Thunderbird sends one from a name that is not ASCII.
cat >"$work/Mail/inbox" <<'MAIL'
From chloe@example.net Sat Jan  2 01:00:00 2027
Return-Path: <chloe@example.net>
From: =?UTF-8?B?Q2hsb8Op?= =?ISO-8859-1?Q?_Leg=E8re?=
 <chloe@example.net>
To: jose@example.org
Subject: =?utf-8?q?R=C3=A9union?=
Date: Sat, 2 Jan 2027 01:00:00 +0000
Message-ID: <1@example.net>
MIME-Version: 1.0
Content-Type: text/plain; charset=utf-8

Bonjour

MAIL
# The contacts as a phone exports them.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:José Núñez\r\nEMAIL;TYPE=home:jose@example.org\r\n' >"$work/friends.vcf"
printf 'EMAIL;TYPE=work:jn@work.example\r\nEND:VCARD\r\n' >>"$work/friends.vcf"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Stone\r\nEMAIL:ann@stone.example\r\nEND:VCARD\r\n' >>"$work/friends.vcf"
"$cli" --dir "$work/lists" import Friends "$work/friends.vcf" --create >/dev/null
# The lines the manual page gives for ~/.neomuttrc.
cat >"$work/home/.neomuttrc" <<RC
set folder="$work/Mail"
set spoolfile="$work/Mail/inbox"
set query_command = "'$cli' --dir '$work/lists' query %s"
macro index,pager A "<pipe-message>'$cli' --dir '$work/lists' add-email Friends<enter>" "add the sender to Friends"
RC

screen() { tmux -L "$socket" capture-pane -p -t quorvane; }
# Waits up to ten seconds for text on the screen.
wait_for() {
    for _ in $(seq 100); do
        if screen | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    echo "not on the screen: $1"
    screen
    exit 1
}

tmux -L "$socket" new-session -d -s quorvane -x 100 -y 24 \
    "env HOME='$work/home' LANG=C.UTF-8 TERM=xterm-256color neomutt"
wait_for "NeoMutt"
tmux -L "$socket" send-keys -t quorvane Q
wait_for "Query:"
tmux -L "$socket" send-keys -t quorvane nunez Enter
wait_for "<jn@work.example>"
echo "--- the query menu"
screen | grep -v '^ *$'
screen | grep -E '^ +1 +José Núñez +<jose@example.org> +\| Friends' >/dev/null
screen | grep -E '^ +2 +José Núñez +<jn@work.example> +\| Friends' >/dev/null
if screen | grep -qF "ann@stone.example"; then
    echo "a name that does not hold the text was listed"
    exit 1
fi

tmux -L "$socket" send-keys -t quorvane q
wait_for "Msgs:1"
tmux -L "$socket" send-keys -t quorvane m
wait_for "To:"
tmux -L "$socket" send-keys -t quorvane STONE C-t
wait_for "To: Ann Stone <ann@stone.example>"
echo "--- the To: prompt after Ctrl-T"
screen | grep -F "To:"
tmux -L "$socket" send-keys -t quorvane C-g
wait_for "Msgs:1"

tmux -L "$socket" send-keys -t quorvane A
wait_for "Press any key to continue"
echo "--- the add-email macro"
screen | grep -F "Friends.lst:"
screen | grep -qF 'Friends.lst: "Chloé Legère" added as a new name with chloe@example.net, in slot 3'
tmux -L "$socket" send-keys -t quorvane Enter
wait_for "Msgs:1"
tmux -L "$socket" send-keys -t quorvane A
wait_for 'has chloe@example.net already; nothing changed'
echo "--- and once more"
screen | grep -F "Friends.lst:"
[ "$("$cli" --dir "$work/lists" show Friends | cut -f2)" = "$(printf 'José Núñez\nAnn Stone\nChloé Legère')" ]
