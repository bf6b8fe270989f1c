#!/bin/sh
# Renders docs/main-window.png (after a scan of the sample folder) and
# docs/splash.png and docs/settings-dialog.png offscreen. Build first, e.g.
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
QT_QPA_PLATFORM=offscreen "$build/bin/render_settings_dialog" "$repo/docs/settings-dialog.png"
echo "wrote $repo/docs/main-window.png, $repo/docs/splash.png and $repo/docs/settings-dialog.png"
