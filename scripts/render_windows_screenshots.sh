#!/usr/bin/env bash
# Photographs the Windows program under Wine for the README:
# docs/windows-main-window.png (the main window after a scan of the sample
# folder) and docs/windows-settings-dialog.png. The Windows build's picture
# programs (the program's own windows, with faked dialogs) run with Qt's
# windows platform in a Wine desktop on a virtual X screen, and each window is
# cut out of the screen with its title bar.
#   scripts/render_windows_screenshots.sh [Windows build folder]
# Build first with scripts/hollowmere windows (this builds the two picture
# programs, which that leaves out). Needs xvfb, xauth, x11-utils,
# imagemagick and fonts-wine (installed here when missing).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$repo/build-windows}" && pwd)
if [ -z "${HM_PICTURES_SCREEN:-}" ]; then
    [ -f "$build/CMakeCache.txt" ] || { echo "no Windows build in $build: run scripts/hollowmere windows first" >&2; exit 1; }
    cmake --build "$build" --target render_screenshots render_settings_dialog
fi

if [ -z "${HM_PICTURES_SCREEN:-}" ]; then
    missing=()
    for p in xvfb xauth x11-utils imagemagick fonts-wine; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        sudo=()
        [ "$(id -u)" -ne 0 ] && sudo=(sudo)
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    HM_PICTURES_SCREEN=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

export WINEPREFIX=$build/wine-prefix-pictures WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver() { "$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)" "$@"; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hm-pictures.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
[ -f "$WINEPREFIX/.ready" ] || { "$wine" wineboot --init >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.ready"; }
# Wine draws the title bar's buttons with Marlett, which it finds only here.
cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
mkdir -p "$work/grabs" "$repo/docs"
grabs=$("$wine" winepath -w "$work/grabs" 2>/dev/null | tr -d '\r')

# shoot PICTURE PROGRAM ARGS...: starts the program in a Wine desktop, waits
# until it has written its window's frame, and cuts that out of the screen.
shoot() {
    local picture=$1 program=$2
    shift 2
    rm -f "$work/frame"
    "$wine" explorer /desktop=Hollowmere,1200x760 "$build/bin/$program.exe" "$@" \
        --hold "$("$wine" winepath -w "$work/frame" 2>/dev/null | tr -d '\r')" >"$work/$program.log" 2>&1 &
    for _ in $(seq 1 600); do
        [ -s "$work/frame" ] && break
        sleep 0.1
    done
    [ -s "$work/frame" ] || { cat "$work/$program.log" >&2; echo "$program showed nothing" >&2; exit 1; }
    sleep 1 # the desktop paints the title bar after the window
    local x y width height left top
    read -r x y width height <"$work/frame"
    # Where the Wine desktop sits on the X screen.
    read -r left top < <(xwininfo -name "Hollowmere - Wine desktop" |
        awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
    import -window root -crop "${width}x${height}+$((left + x))+$((top + y))" +repage "$repo/docs/$picture"
    wineserver -k
    wait || true
    echo "wrote docs/$picture (${width}x$height)"
}

shoot windows-main-window.png render_screenshots "$grabs"
shoot windows-settings-dialog.png render_settings_dialog "$grabs\\settings.png"
