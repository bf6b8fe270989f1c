#!/bin/sh
# Renders docs/main-window.png (after a scan of the sample folder),
# docs/splash.png, the same two at twice the density (@2x, QT_SCALE_FACTOR=2), docs/settings-dialog.png and docs/dark-desktop.png (both
# windows under a dark desktop palette, long names in the list) offscreen. Build first, e.g.
#   cmake -S . -B build -G Ninja && cmake --build build
# Usage: scripts/render_screenshots.sh [build folder]
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
program=$build/bin/render_screenshots
if [ ! -x "$program" ]; then
    echo "no $program: build the project first" >&2
    exit 1
fi
mkdir -p "$repo/docs"
QT_QPA_PLATFORM=offscreen "$program" "$repo/docs"
QT_QPA_PLATFORM=offscreen "$program" "$repo/docs" --dark-desktop
dense=$(mktemp -d)
QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen "$program" "$dense"
for picture in main-window splash; do mv "$dense/$picture.png" "$repo/docs/$picture@2x.png"; done
rm -rf "$dense"
QT_QPA_PLATFORM=offscreen "$build/bin/render_settings_dialog" "$repo/docs/settings-dialog.png"
echo "wrote main-window.png, splash.png (and @2x), settings-dialog.png and dark-desktop.png in $repo/docs"
