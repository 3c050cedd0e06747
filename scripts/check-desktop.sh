#!/usr/bin/env bash
# Checks that Quorvane installs as a well-behaved desktop program: pictures reproducible from their script,
# desktop entry and metainfo valid, the Debian package complete, and the menu launcher starting the program
# in ~/Quorvane.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev python3 desktop-file-utils appstream \
    dpkg-dev

id=org.quorvane.Quorvane
sizes=(16 32 48 64 128 256)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-desktop: $*" >&2
    exit 1
}

echo "== pictures are what assets/draw_assets.py draws"
python3 assets/draw_assets.py "$work/drawn"
(cd "$work/drawn" && find . -type f) | while read -r file; do
    cmp -s "$work/drawn/$file" "assets/$file" || fail "assets/$file differs from what draw_assets.py draws"
done

echo "== desktop entry and metainfo"
report=$(desktop-file-validate "packaging/$id.desktop" 2>&1)
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net "packaging/$id.metainfo.xml"

echo "== Debian package"
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF
cmake --build build/package -j "$(nproc)"
rm -f build/package/quorvane_*.deb
(cd build/package && cpack -G DEB)
package=$(echo build/package/quorvane_*.deb)
[ -f "$package" ] || fail "cpack made no package"
contents=$(dpkg-deb -c "$package" | awk '{print $6}')
expected=(./usr/bin/quorvane ./usr/bin/quorvane-launch "./usr/share/applications/$id.desktop"
    "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$id.svg")
for size in "${sizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "$package lacks $path"
done
depends=$(dpkg-deb -f "$package" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends misses the Qt libraries: $depends"
apt-get install -s "./$package" >/dev/null || fail "apt cannot install $package"

echo "== installed tree"
dpkg-deb -x "$package" "$work/root"
appstreamcli validate-tree --no-net "$work/root"

# Starts the command of the desktop entry found under root, with a fresh home, and checks that the
# program runs in ~/Quorvane, made when missing.
check_launch() {
    local root=$1 entry command home launched started=""
    entry="$root/usr/share/applications/$id.desktop"
    command=$(sed -n 's/^Exec=//p' "$entry")
    home=$(mktemp -d -p "$work")
    HOME="$home" PATH="$root/usr/bin:$PATH" QT_QPA_PLATFORM=offscreen $command &
    launched=$!
    for _ in $(seq 50); do
        if [ "$(readlink "/proc/$launched/exe" 2>/dev/null)" = "$root/usr/bin/quorvane" ]; then
            sleep 1
            started=$(readlink "/proc/$launched/cwd" 2>/dev/null || echo "nowhere: it ended right after starting")
            break
        fi
        sleep 0.1
    done
    kill "$launched" 2>/dev/null || true
    wait "$launched" 2>/dev/null || true
    [ "$started" = "$home/Quorvane" ] || fail "'$command' started quorvane in '$started', not in $home/Quorvane"
}

echo "== the desktop entry starts quorvane in ~/Quorvane"
check_launch "$work/root"
if [ "$(id -u)" -eq 0 ] && [ "${CI:-}" = true ]; then
    echo "== installed with apt, started from its desktop entry, removed again"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$package" >/dev/null
    installed=$(dpkg-query -W -f='${Status}' quorvane)
    [ "$installed" = "install ok installed" ] || fail "apt did not install $package: $installed"
    check_launch ""
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quorvane >/dev/null
fi

echo "check-desktop: all passed"
