#!/usr/bin/env bash
# Walks the program with the Orca screen reader as a blind user would, on a desktop of its own
# (Xvfb, openbox, a private session bus with the accessibility bus), and prints what Orca spoke:
# the main window by Tab, a list loaded and a name picked, a search with its hits paged through by
# Page Down, and each help topic.
# Orca's speech goes to its debug log, from which the spoken lines are taken.
# Usage: scripts/orca-walk.sh [PROGRAM]  (default build/test/app/quorvane)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/test/app/quorvane}")

scripts/ensure-packages.sh dbus at-spi2-core orca python3-pyatspi gir1.2-atspi-2.0 xvfb openbox x11-utils xdotool

walk=$(cat <<'WALK'
set -euo pipefail
work=$1 program=$2 lists=$3
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data HOME=$work/home
mkdir -p "$HOME"
# Speech is only logged: no sound card is needed, and no speech server can hold Orca up.
orca --replace -d speech -d braille -d braille-monitor --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
orca=$!
for _ in $(seq 100); do grep -q "Screen reader on" "$work/orca.log" 2>/dev/null && break; sleep 0.1; done
(cd "$lists" && exec "$program") &
quorvane=$!
timeout 20 xdotool search --sync --onlyvisible --name "^Quorvane$" >/dev/null
sleep 2
# A step's heading marks the place in the log where its speech begins, once Orca has done with the
# last step's keys: its log has stood still for two seconds.
step() {
    local before=-1 now
    while now=$(grep -c '' "$work/orca.log"); [ "$now" != "$before" ]; do before=$now; sleep 2; done
    echo "=== $1" >>"$work/steps"
    echo "$now" >>"$work/steps"
}
key() { xdotool key --delay 400 "$@"; sleep 1; }
step "The main window, Tab through every control"
for _ in $(seq 18); do key Tab; done
step "List01.lst typed into the list box and loaded; Down in the name box picks the next name"
for _ in $(seq 9); do key Tab; done
xdotool type --delay 80 List01.lst
for _ in $(seq 7); do key Tab; done
key space
for _ in $(seq 16); do key shift+Tab; done
key Down
step "Tools > Search from the menu bar"
key alt; key Right Right Down; key Return
sleep 1
step "Name Ann, alias Rob, Search"
xdotool type --delay 80 Ann; key Tab; xdotool type --delay 80 Rob; key Tab; key space
sleep 3
step "Page Down through the hits, then Ctrl+Home"
for _ in $(seq 6); do key Next; done
key ctrl+Home
step "Back to the main window, F1, each help topic"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Quorvane$' | head -n 1)"; sleep 1
key F1; sleep 1
key space; for _ in $(seq 4); do key Tab space; sleep 1; done
step "end"
kill "$quorvane" "$orca"
wait "$orca" 2>/dev/null || true
WALK
)

work=$(mktemp -d)
# ORCA_LOG names a file to keep Orca's whole debug log in.
trap '[ -z "${ORCA_LOG:-}" ] || cp "$work/orca.log" "$ORCA_LOG"; rm -rf "$work"' EXIT
mkdir "$work/lists"
# Thirty lists registered, each holding Ann (alias Nan) and Bobby (aliases Rob and Nan).
/usr/bin/python3 - "$work/lists" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.getcwd(), "tests", "atspi"))
import tst_atspi
folder = sys.argv[1]
names = ["List%02d" % number for number in range(1, 31)]
for name in names:
    with open(os.path.join(folder, name + ".lst"), "wb") as out:
        out.write(tst_atspi.list_file([("Ann", ["Nan"]), ("Bobby", ["Rob", "Nan"])]))
with open(os.path.join(folder, "Lists.dat"), "wb") as out:
    out.write(("\r\n".join('"%s"' % (names[i] if i < len(names) else "") for i in range(100)) + "\r\n").encode())
PY
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 dbus-run-session -- tests/desktop/on-desktop.sh bash -c "$walk" walk \
    "$work" "$program" "$work/lists" 2>/dev/null
# Each step's heading, then what Orca spoke during it.
/usr/bin/python3 - "$work/steps" "$work/orca.log" <<'PY'
import re, sys
steps = open(sys.argv[1]).read().split("\n")
log = open(sys.argv[2], errors="replace").read().split("\n")
marks = [(steps[i][4:], int(steps[i + 1])) for i in range(0, len(steps) - 1, 2) if steps[i].startswith("===")]
marks.append(("", len(log)))
# An entry of the log begins with its time; a spoken text may hold line breaks of its own.
entry = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
for (title, start), (_, end) in zip(marks, marks[1:]):
    print("== " + title)
    entries = []
    for line in log[start:end]:
        if entry.match(line):
            entries.append(entry.sub("", line))
        elif entries:
            # Orca indents the further lines of an entry by 18 blanks.
            entries[-1] += "\n" + (line[18:] if line.startswith(" " * 18) else line)
    for text in entries:
        spoken = re.match(r"SPEECH OUTPUT: '(.*)'(\{.*\})?\s*$", text, re.S)
        if spoken:
            print("   " + spoken.group(1).replace("\n", "\n   "))
PY
