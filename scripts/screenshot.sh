#!/usr/bin/env bash
# Saves docs/main-window.png: the main window as the program starts in a folder with two list
# files, taken on a virtual X screen.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core \
    xvfb xauth imagemagick

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=OFF
cmake --build build/run -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/Family.lst" "$work/Friends.lst"
mkdir -p docs

# ImageMagick's own import, whatever else is called so on the PATH.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    (cd "$1" && QT_QPA_PLATFORM=xcb exec "$2") &
    program=$!
    for _ in $(seq 100); do
        sleep 0.1
        if /usr/bin/import -window Quorvane "$3" 2>/dev/null; then
            kill "$program"
            exit 0
        fi
    done
    kill "$program"
    echo "screenshot: the main window did not appear" >&2
    exit 1
' screenshot "$work" "$PWD/build/run/app/quorvane" "$PWD/docs/main-window.png"
echo "screenshot: docs/main-window.png"
