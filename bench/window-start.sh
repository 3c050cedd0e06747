#!/usr/bin/env bash
# The program's start against a bare main window with a menu bar (bench/barewindow.cpp), on a
# desktop of its own (Xvfb and openbox): each is started in an empty folder with the first-frame
# shim preloaded (bench/firstframe.cpp), which ends it once its first frame is shown. hyperfine
# times RUNS starts of each (default 100) pinned to one core (CPU, default 7); /usr/bin/time reads
# the peak resident size of each of 10 more starts. Prints the ratios of the median times (and of
# the fastest) and of the median peaks.
# Usage: bench/window-start.sh BUILD_DIR [RUNS] [CPU]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: window-start.sh BUILD_DIR [RUNS] [CPU]" >&2; exit 2; }
build=$(realpath "$1")
runs=${2:-100}
cpu=${3:-7}
here=$(dirname "$(realpath "$0")")

if [ -z "${QUORVANE_ON_DESKTOP:-}" ]; then
    "$here/../scripts/ensure-packages.sh" hyperfine time jq xvfb openbox x11-utils
    cmake --build "$build" --target quorvane quorvane-bare-window quorvane-first-frame >/dev/null
    QUORVANE_ON_DESKTOP=1 exec "$here/../tests/desktop/on-desktop.sh" "$0" "$@"
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
shim="$build/bench/libquorvane-first-frame.so"
program="$build/app/quorvane"
bare="$build/bench/quorvane-bare-window"

hyperfine --style basic --warmup 5 --runs "$runs" --export-json "$folder/times.json" \
    -n quorvane "LD_PRELOAD=$shim taskset -c $cpu $program" \
    -n bare-window "LD_PRELOAD=$shim taskset -c $cpu $bare" >&2

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak() {
    for _ in $(seq 10); do
        LD_PRELOAD=$shim /usr/bin/time -f %M "$1" 2>&1 >/dev/null | tail -n 1
    done | median
}
programPeak=$(peak "$program")
barePeak=$(peak "$bare")

jq -r --argjson a "$programPeak" --argjson b "$barePeak" '
    def ms: . * 100000 | round / 100;
    (.results | map({(.command): .}) | add) as $r
    | $r.quorvane as $q | $r["bare-window"] as $w
    | "ratio window-start: \($q.median / $w.median * 100 | round / 100) (medians of \($q.times | length): \($q.median | ms) ms against \($w.median | ms) ms; fastest \($q.min / $w.min * 100 | round / 100): \($q.min | ms) ms against \($w.min | ms) ms)",
      "ratio window-start-memory: \($a / $b * 100 | round / 100) (\($a) KiB against \($b) KiB, medians of 10)"' \
    "$folder/times.json"
