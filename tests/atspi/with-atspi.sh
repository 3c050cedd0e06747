#!/usr/bin/env bash
# Runs tst_atspi.py against the program on a desktop of its own (tests/desktop/on-desktop.sh) with a
# private session bus, on which the accessibility bus and its registry start as on a desktop login.
# Exits 77, which CTest counts as skipped, where that bus cannot start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/ensure-packages.sh" dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 xvfb openbox x11-utils xdotool ||
    exit 77
[ -x /usr/libexec/at-spi-bus-launcher ] || exit 77
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
# The accessibility bus puts its socket in the runtime folder: a folder of its own for each run, so
# that runs at the same time (the test suite built twice, a developer's own run) keep apart.
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
dbus-run-session -- "$here/../desktop/on-desktop.sh" /usr/bin/python3 -W ignore::DeprecationWarning \
    "$here/tst_atspi.py" "$@"
