#!/usr/bin/env bash
# Checks that Quorvane installs as a well-behaved desktop program: pictures reproducible from their script,
# desktop entry and metainfo valid, the Debian package complete, and the menu launcher starting the program
# in ~/Quorvane.
set -euo pipefail
cd "$(dirname "$0")/.."

# CPack reads the programs' shared-library dependencies with file; lintian checks the package.
scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev python3 desktop-file-utils appstream \
    dpkg-dev file lintian man-db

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
cmake --preset package
cmake --build --preset package -j "$(nproc)"
rm -f build/package/quorvane_*.deb
(cd build/package && cpack -G DEB)
package=$(echo build/package/quorvane_*.deb)
[ -f "$package" ] || fail "cpack made no package"
contents=$(dpkg-deb -c "$package" | awk '{print $6}')
installed=(/usr/bin/quorvane /usr/bin/quorvane-cli /usr/libexec/quorvane/quorvane-cli-commands /usr/bin/quorvane-launch
    "/usr/share/applications/$id.desktop"
    "/usr/share/metainfo/$id.metainfo.xml" "/usr/share/icons/hicolor/scalable/apps/$id.svg"
    /usr/share/man/man1/quorvane.1.gz /usr/share/man/man1/quorvane-cli.1.gz /usr/share/man/man1/quorvane-launch.1.gz
    /usr/share/doc/quorvane/copyright /usr/share/doc/quorvane/changelog.gz)
expected=("${installed[@]/#/.}")
for size in "${sizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "$package lacks $path"
done
depends=$(dpkg-deb -f "$package" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends misses the Qt libraries: $depends"
apt-get install -s "./$package" >/dev/null || fail "apt cannot install $package"
# Errors and warnings fail the check; the notes left are printed for the reader.
lintian --fail-on error,warning --info --display-info "$package" || fail "lintian reports errors or warnings in $package"

echo "== installed tree"
dpkg-deb -x "$package" "$work/root"
appstreamcli validate-tree --no-net "$work/root"
"$work/root/usr/bin/quorvane-cli" --version | grep -qx "quorvane-cli [0-9.]*" || fail "quorvane-cli --version fails"
for page in quorvane quorvane-cli quorvane-launch; do
    man -l "$work/root/usr/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "man cannot show $page(1)"
done

echo "== cmake --install puts the same files in place"
cmake --install build/package --prefix "$work/prefix" >/dev/null
for path in "${installed[@]}"; do
    [ -e "$work/prefix${path#/usr}" ] || fail "cmake --install lacks ${path#/usr/}"
done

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
