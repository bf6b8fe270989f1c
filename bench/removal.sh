#!/usr/bin/env bash
# Removal figures, each a ratio measured in this one run:
#   - for good: `hollowmere-scan --delete` and the window's command against
#     `find ROOT -mindepth 1 -delete` (target: at most 1.5 each);
#   - to the trash: `hollowmere-scan --trash` and the window's command against
#     `gio trash` given all the same folders at once (target: at most 1.5);
# on N folders that are empty, and on N folders that each hold one zero-byte
# file. The trash is a private XDG_DATA_HOME beside the trees, on the same
# file system. Also the longest the window's event loop waited (at most 100 ms).
#
# usage: bench/removal.sh BUILD_DIR [FOLDERS] [RUNS]     (defaults: 20000, 3)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/common.sh"
bench_usage 1 "BUILD_DIR [FOLDERS] [RUNS]" "$@"
build="$(cd "$1" && pwd)"
folders="${2:-20000}"
runs="${3:-3}"
scanner="$build/bin/hollowmere-scan"
window="$build/bin/removal_bench"
need_built "$scanner" "$window"
gio=""
command -v gio >/dev/null && gio=gio

out="${HOLLOWMERE_BENCH_OUT:-$here/out}/removal"
rm -rf "$out"
mkdir -p "$out"
export XDG_DATA_HOME="$out/data"
mkdir -p "$XDG_DATA_HOME"

# make_tree DIR KIND: FOLDERS folders below DIR, spread over 100 parents so no
# folder is huge; KIND empty or zero (one zero-byte file in each).
make_tree() {
    python3 - "$1" "$folders" "$2" <<'PY'
import os, sys
root, n, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
for i in range(n):
    d = os.path.join(root, "p%02d" % (i % 100), "folder %05d" % i)
    os.makedirs(d)
    if kind == "zero":
        open(os.path.join(d, "empty.log"), "w").close()
PY
}

now_ns() { date +%s%N; }
# time_ms CMD...: runs it, prints the milliseconds it took.
time_ms() {
    local start end
    start=$(now_ns)
    "$@" >/dev/null 2>&1 || true
    end=$(now_ns)
    echo $(( (end - start) / 1000000 ))
}
median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

scan_delete() { "$scanner" --defaults --delete "$1"; }
scan_trash() { "$scanner" --defaults --trash "$1"; }
find_delete() { find "$1" -mindepth 1 -delete; }
gio_trash() { find "$1" -mindepth 2 -maxdepth 2 -type d -print0 | xargs -0 -r -n 25000 "$gio" trash; }
window_run() {
    QT_QPA_PLATFORM=offscreen "$window" "$1" "$2" >"$out/window.txt" 2>/dev/null || true
}

status=0
for kind in empty zero; do
    declare -A t=()
    for ((i = 1; i <= runs; i++)); do
        for tool in scan_delete find_delete window_direct scan_trash gio_trash window_trash; do
            [ -z "$gio" ] && [ "$tool" = gio_trash ] && continue
            tree="$out/tree-$kind"
            rm -rf "$tree" "$XDG_DATA_HOME/Trash"
            make_tree "$tree" "$kind"
            sync
            case "$tool" in
                window_direct|window_trash)
                    start=$(now_ns)
                    window_run "$tree" "${tool#window_}"
                    end=$(now_ns)
                    ms=$(awk '$1 == "removal_ms" {printf "%d", $2}' "$out/window.txt")
                    gap=$(awk '$1 == "removal_max_gap_ms" {print $2}' "$out/window.txt")
                    t[${tool}_gap]+="$gap "
                    ;;
                *)
                    ms=$(time_ms "$tool" "$tree")
                    ;;
            esac
            left=$(find "$tree" -mindepth 2 | wc -l)
            [ "$left" -eq 0 ] || echo "  warning: $tool left $left entries ($kind, run $i)" >&2
            t[$tool]+="$ms "
        done
    done
    echo "== $folders folders, $kind (medians of $runs runs, ms) =="
    for tool in scan_delete find_delete window_direct scan_trash gio_trash window_trash; do
        [ -n "${t[$tool]:-}" ] && printf '  %-14s %s\n' "$tool" "$(median "${t[$tool]}")"
    done
    fd=$(median "${t[find_delete]}")
    r1=$(ratio "$(median "${t[scan_delete]}")" "$fd")
    r2=$(ratio "$(median "${t[window_direct]}")" "$fd")
    echo "  hollowmere-scan --delete / find -delete = $r1 (target <= 1.5)"
    echo "  window, for good / find -delete         = $r2 (target <= 1.5)"
    if [ -n "$gio" ]; then
        gt=$(median "${t[gio_trash]}")
        r3=$(ratio "$(median "${t[scan_trash]}")" "$gt")
        r4=$(ratio "$(median "${t[window_trash]}")" "$gt")
        echo "  hollowmere-scan --trash / gio trash     = $r3 (target <= 1.5)"
        echo "  window, to the trash / gio trash        = $r4 (target <= 1.5)"
    else
        echo "  gio is missing (package libglib2.0-bin): no trash ratios"
    fi
    echo "  window's longest event-loop wait: $(median "${t[window_direct_gap]}") ms for good," \
         "$(median "${t[window_trash_gap]}") ms to the trash (target <= 100)"
    unset t
done
rm -rf "$out"
exit $status
