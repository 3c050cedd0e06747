#!/usr/bin/env bash
# Runs one test program on a desktop of its own: a fresh Xvfb screen with the openbox window manager,
# so that focus, activation, minimising and stacking are decided as a real desktop decides them.
# Each run gets its own screen, so that tests running in parallel cannot take each other's focus.
# QUORVANE_SCREEN sets the screen's size (default 1280x1024x24).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: on-desktop.sh PROGRAM [ARGUMENT...]" >&2; exit 2; }

work=$(mktemp -d)
server=
manager=
finish() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${QUORVANE_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
[ -s "$work/display" ] || { echo "on-desktop.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# The window manager announces itself on the root window once it manages windows.
XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$manager" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    { echo "on-desktop.sh: openbox did not start" >&2; exit 1; }

# Under the sanitizers, two findings in the X11 libraries are not ours: libxkbcommon-x11 hands
# strndup a name that ends at its length bound without a NUL, which only the strict string check
# reports, and libdbus keeps one buffer for good. Offscreen runs keep every check.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan-desktop.supp"
fi

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
