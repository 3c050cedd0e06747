#!/usr/bin/env bash
# quorvane-cli query against abook --mutt-query over the same 5,000 contacts: 100 full lists of 50
# names (each with two e-mail addresses, a phone, a place and two aliases) made through import, and
# abook's own addressbook file with the same names, addresses and the first alias as nick. The two
# commands run in one hyperfine run, and then alternately, run by run, each pair in turned order.
# Usage: bench/query-vs-abook.sh BUILD_DIR [TEXT]   (RUNS=300 by default)
set -euo pipefail
build=$(cd "$1" && pwd)
text=${2:-weber 12}
cli=$build/cli/quorvane-cli
"$(dirname "$0")/../scripts/ensure-packages.sh" abook hyperfine
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lists" "$work/cards"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
first = ["Sabine", "José", "Ann", "Bob", "Zoë", "Chloé", "Jürgen", "Marta", "Noah", "Émile"]
last = ["Núñez", "Stone", "Weber", "Dubois", "Rossi", "Müller", "Smith", "Lefèvre", "Novak", "Berg"]
book = ["[format]", "program=abook", "version=0.6.1", ""]
n = 0
for list_number in range(1, 101):
    cards = []
    for slot in range(1, 51):
        name = f"{first[n % 10]} {last[(n // 10) % 10]} {n}"
        plain = name.lower().replace(" ", ".").encode("ascii", "ignore").decode()
        emails = [f"{plain}@example.org", f"{plain}@work.example"]
        aliases = [f"{first[n % 10][:3]}{n}", f"nick{n}"]
        cards.append("BEGIN:VCARD\r\nVERSION:3.0\r\n"
                     f"FN:{name}\r\n"
                     f"EMAIL;TYPE=home:{emails[0]}\r\nEMAIL;TYPE=work:{emails[1]}\r\n"
                     f"TEL;TYPE=cell:+41 79 555 {n // 100:02d} {n % 100:02d}\r\n"
                     f"ADR:;;Bahnhofstrasse {n};Zürich;;8001;CH\r\n"
                     f"NICKNAME:{','.join(aliases)}\r\n"
                     "END:VCARD\r\n")
        book += [f"[{n}]", f"name={name}", f"email={','.join(emails)}", f"nick={aliases[0]}",
                 f"mobile=+41 79 555 {n // 100:02d} {n % 100:02d}", "city=Zürich", ""]
        n += 1
    with open(f"{work}/cards/List {list_number}.vcf", "w", encoding="utf-8") as f:
        f.write("".join(cards))
with open(f"{work}/addressbook", "w", encoding="utf-8") as f:
    f.write("\n".join(book))
PY
for cards in "$work"/cards/*.vcf; do
    list=$(basename "$cards" .vcf)
    "$cli" --dir "$work/lists" import "$list" "$cards" --create >/dev/null
done
echo "quorvane-cli query $text: $("$cli" --dir "$work/lists" query "$text" | sed 1d | wc -l) addresses;" \
    "abook: $(abook --datafile "$work/addressbook" --mutt-query "$text" | sed 1d | wc -l)"
cd "$work"
hyperfine -N --warmup 20 --runs "${RUNS:-300}" \
    "$cli --dir lists query '$text'" \
    "abook --datafile addressbook --mutt-query '$text'"
python3 - "$cli" "$text" "${RUNS:-300}" <<'PY'
import statistics, subprocess, sys, time
cli, text, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
commands = {"quorvane-cli query": [cli, "--dir", "lists", "query", text],
            "abook --mutt-query": ["abook", "--datafile", "addressbook", "--mutt-query", text]}
times = {name: [] for name in commands}
for run in range(runs):
    for name in (list(commands) if run % 2 == 0 else list(reversed(commands))):
        start = time.perf_counter()
        subprocess.run(commands[name], stdout=subprocess.DEVNULL, check=False)
        times[name].append((time.perf_counter() - start) * 1000)
for name, measured in times.items():
    print(f"{name}: median {statistics.median(measured):.2f} ms, fastest {min(measured):.2f} ms ({runs} runs, alternating)")
ours, theirs = (statistics.median(t) for t in times.values())
print(f"query / abook: {ours / theirs:.2f}")
PY
