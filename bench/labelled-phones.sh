#!/usr/bin/env bash
# Time of quorvane-cli sync with a phone's card of N numbers, each in a group with its X-ABLabel as
# Apple's address book writes them: the sync that takes the card into a list, and the one that
# sends the list's change back (the card's numbers replaced by one). Prints one line for each N.
# Usage: bench/labelled-phones.sh BUILD_DIR [N...]   (by default 1000 4000 10000)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: labelled-phones.sh BUILD_DIR [N...]" >&2; exit 2; }
cli=$(realpath "$1")/cli/quorvane-cli
shift
[ $# -gt 0 ] || set -- 1000 4000 10000

# Milliseconds since the epoch.
now() { echo $(($(date +%s%N) / 1000000)); }
for n in "$@"; do
    folder=$(mktemp -d)
    mkdir "$folder/phone"
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n' >"$folder/ann.vcf"
    "$cli" --dir "$folder" import Friends "$folder/ann.vcf" --create >/dev/null
    {
        printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:many-1\r\nFN:Max Many\r\n'
        for ((i = 1; i <= n; ++i)); do
            printf 'item%d.TEL;type=pref:+1 555 %07d\r\nitem%d.X-ABLabel:_$!<Mobile>!$_\r\n' "$i" "$i" "$i"
        done
        printf 'END:VCARD\r\n'
    } >"$folder/phone/many-1.vcf"
    start=$(now)
    "$cli" --dir "$folder" sync Friends "$folder/phone" >/dev/null
    taken=$(now)
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Max Many\r\nTEL:+1 555 0000000\r\nEND:VCARD\r\n' >"$folder/max.vcf"
    "$cli" --dir "$folder" import Friends "$folder/max.vcf" --update >/dev/null
    before=$(now)
    "$cli" --dir "$folder" sync Friends "$folder/phone" >/dev/null
    sent=$(now)
    echo "$n labelled phones: taken in $((taken - start)) ms, sent in $((sent - before)) ms"
    rm -rf "$folder"
done
