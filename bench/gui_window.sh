#!/bin/sh
# Window figures: the scan started from the main window (offscreen, faked
# services) against the engine alone on the same tree, the longest gap of the
# event loop during it (and during one scan from a cold disk, as root), the
# resident size after each scan, and Check All / Uncheck All on 100,000
# results; then a
# million results through the window: filling, memory a row, eight scans in a
# row, Check All / Uncheck All and scrolling.
# usage: bench/gui_window.sh BUILD_DIR TREE [RUNS]
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR TREE [RUNS]" >&2
    exit 2
fi
bench="$1/bin/gui_bench"
if [ ! -x "$bench" ]; then
    echo "$0: $bench is missing; build first" >&2
    exit 2
fi
QT_QPA_PLATFORM=offscreen "$bench" "$2" "${3:-5}" 2>/dev/null
