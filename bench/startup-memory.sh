#!/usr/bin/env bash
# Peak memory (VmHWM) of the program and of a bare main window with a menu bar, each started
# RUNS times (default 3) in an empty folder on a desktop of its own and read 1.5 s after start,
# when the window is shown. Prints each run and the ratio of the medians.
# Usage: bench/startup-memory.sh BUILD_DIR [RUNS]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: startup-memory.sh BUILD_DIR [RUNS]" >&2; exit 2; }
build=$(realpath "$1")
runs=${2:-3}
here=$(dirname "$(realpath "$0")")

if [ -z "${QUORVANE_ON_DESKTOP:-}" ]; then
    cmake --build "$build" --target quorvane quorvane-bare-window >/dev/null
    QUORVANE_ON_DESKTOP=1 exec "$here/../tests/desktop/on-desktop.sh" "$0" "$@"
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"

peak() {
    "$1" 2>/dev/null &
    local program=$!
    sleep 1.5
    awk '/^VmHWM:/ { print $2 }' "/proc/$program/status"
    kill "$program"
    wait "$program" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A medians
for program in quorvane bare-window; do
    path="$build/app/quorvane"
    [ "$program" = bare-window ] && path="$build/bench/quorvane-bare-window"
    figures=()
    for _ in $(seq "$runs"); do
        figures+=("$(peak "$path")")
    done
    echo "$program: ${figures[*]} KiB"
    medians[$program]=$(printf '%s\n' "${figures[@]}" | median)
done
awk -v a="${medians[quorvane]}" -v b="${medians[bare-window]}" \
    'BEGIN { printf "ratio startup-memory: %.3f (%.1f MiB against %.1f MiB)\n", a / b, a / 1024, b / 1024 }'
