#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own:
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The prefix is made on first use (that takes a while); no display is needed.
set -euo pipefail
prefix="$1"
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine="${HOLLOWMERE_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}"
if [ ! -f "$prefix/.ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    # Tests start in parallel: only one of them makes the prefix.
    (
        flock 9
        if [ ! -f "$prefix/.ready" ]; then
            "$wine" wineboot --init >/dev/null 2>&1
            touch "$prefix/.ready"
        fi
    ) 9>"$prefix.lock"
fi
# A test program that Wine ends half-way, with status 0, would pass: when a
# GoogleTest or Qt Test run began, its closing line must be there too.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
"$wine" "$@" | tee "$log" || status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
# ended_early BEGUN DONE: the run's first line is there and its last is not.
ended_early() { grep -q "$1" "$log" && ! grep -q "$2" "$log"; }
if ended_early '^\[==========\] Running' '^\[==========\] .* ran\.' ||
   ended_early '^\*\*\*\*\*\*\*\*\* Start testing of' '^\*\*\*\*\*\*\*\*\* Finished testing of'; then
    echo "wine-run.sh: $1 ended before its tests did" >&2
    exit 1
fi
