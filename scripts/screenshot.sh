#!/usr/bin/env bash
# Saves docs/main-window.png and docs/main-window-dark.png: the main window in a light and in a
# dark desktop theme, a name and a nickname typed in, in a folder with two list files. Each is
# taken on a fresh Xvfb screen with openbox; the theme comes from GTK's Adwaita, light or dark,
# through Qt's GTK platform theme, as on a GNOME desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core \
    xvfb openbox x11-utils x11-apps xdotool netpbm qt6-gtk-platformtheme

cmake --preset dev
cmake --build --preset dev -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/Family.lst" "$work/Friends.lst"
mkdir -p docs

for shot in main-window:Adwaita main-window-dark:Adwaita:dark; do
    QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=${shot#*:} tests/desktop/on-desktop.sh bash -c '
        set -euo pipefail
        (cd "$1" && exec "$2") &
        program=$!
        window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Quorvane$" | head -n 1)
        # Typing runs no command; the focus starts in the name box.
        xdotool type --delay 20 "Ann Example"
        xdotool key Tab
        xdotool type --delay 20 "Annie"
        sleep 0.5
        xwd -silent -frame -id "$window" | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$3"
        kill "$program"
    ' screenshot "$work" "$PWD/build/run/app/quorvane" "$PWD/docs/${shot%%:*}.png"
    echo "screenshot: docs/${shot%%:*}.png"
done
