#!/usr/bin/env bash
# Times the headless scanner against find, fd and a bare getdents64 walk on a
# generated tree, checks its result against an independent reference, and
# measures its peak memory.
#
# usage: bench/run.sh BUILD_DIR [--quick]
#   --quick   a tree of 10,000 folders and 3 runs instead of 100,000 and 7
# The tree is made once and kept under bench/out/ (or $HOLLOWMERE_BENCH_OUT,
# which must not lie below a system folder such as /var: the scanner skips
# those by default).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [--quick]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
quick=0
[ "${2:-}" = "--quick" ] && quick=1

scanner="$build/bin/hollowmere-scan"
bare="$build/bin/bare_walk"
for exe in "$scanner" "$bare" "$build/bin/peak_memory" "$build/bin/trash_bench"; do
    if [ ! -x "$exe" ]; then
        echo "$0: $exe is missing; build first" >&2
        exit 2
    fi
done
python=python3
command -v "$python" >/dev/null || { echo "$0: python3 is needed" >&2; exit 2; }
fd=""
command -v fdfind >/dev/null && fd=fdfind
[ -z "$fd" ] && command -v fd >/dev/null && fd=fd

if [ $quick -eq 1 ]; then
    folders=10000 files=27000 runs=3
else
    folders=100000 files=270000 runs=7
fi
out="${HOLLOWMERE_BENCH_OUT:-$here/out}"
tree="$out/tree-$folders-$files-v1"
mkdir -p "$out"
if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    echo "Making the tree in $tree ..."
    "$python" "$here/gen_tree.py" "$tree" --folders "$folders" --files "$files"
    touch "$tree.done"
fi

# --- commands under test (each prints to /dev/null) ---------------------------
run_scanner() { "$scanner" --defaults "$tree" >/dev/null 2>&1; }
run_find() { find "$tree" -type d -empty >/dev/null 2>&1; }
run_fd() { "$fd" -u --type empty --type directory . "$tree" >/dev/null 2>&1; }
run_bare() { "$bare" "$tree" >/dev/null 2>&1; }

tools=(scanner find bare)
[ -n "$fd" ] && tools=(scanner find fd bare)

now_ns() { date +%s%N; }
declare -A times
for t in "${tools[@]}"; do times[$t]=""; done

echo "Warming up ..."
for t in "${tools[@]}"; do "run_$t" || true; done

echo "Timing $runs runs of each, interleaved ..."
for ((i = 1; i <= runs; i++)); do
    for t in "${tools[@]}"; do
        start=$(now_ns)
        "run_$t" || echo "  warning: $t exited with status $? (run $i)" >&2
        end=$(now_ns)
        times[$t]+="$(( (end - start) / 1000 )) "
    done
done

median_us() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
declare -A med
echo
echo "Tree: $tree"
"$bare" "$tree" | awk '{printf "      %s folders, %s entries\n", $2, $4}'
echo "Medians of $runs runs:"
for t in "${tools[@]}"; do
    med[$t]=$(median_us "${times[$t]}")
    awk -v t="$t" -v us="${med[$t]}" 'BEGIN {printf "  %-8s %9.1f ms\n", t, us / 1000}'
done
[ -z "$fd" ] && echo "  fd       not installed (Debian package fd-find): skipped"

ratio() { # name numerator denominator limit strict
    awk -v n="$1" -v a="$2" -v b="$3" -v lim="$4" -v strict="$5" 'BEGIN {
        r = a / b
        ok = strict ? (r < lim) : (r <= lim)
        printf "  %-16s %5.2f  (target %s %.2f)  %s\n", n, r, strict ? "<" : "<=", lim, ok ? "PASS" : "MISS"
    }'
}
echo "Ratios:"
ratio "scanner/find" "${med[scanner]}" "${med[find]}" 0.33 0
if [ -n "$fd" ]; then
    ratio "scanner/fd" "${med[scanner]}" "${med[fd]}" 1 1
fi
ratio "scanner/bare" "${med[scanner]}" "${med[bare]}" 1.5 0

# Peak memory through wait4's rusage, from a small wrapper of our own (a
# Python parent would count its own size), so no extra package is needed.
peak_kib=$("$build/bin/peak_memory" "$scanner" --defaults "$tree") || true
folder_count=$("$bare" "$tree" | awk '{print $2}')
fixed_kib=$("$build/bin/peak_memory" "$scanner" --version) || true
awk -v kib="$peak_kib" -v fixed="$fixed_kib" -v n="$folder_count" 'BEGIN {
    b = kib * 1024 / n
    printf "Peak memory: %.1f MiB, %.0f bytes per folder (target <= 300)  %s\n", kib / 1024, b, b <= 300 ? "PASS" : "MISS"
    printf "             of which %.1f MiB is the program itself (--version)\n", fixed / 1024
}'

# A 10,000-name ignore list against the default one.
"$here/ignore_list.sh" "$build" "$tree" "$runs" || echo "  ignore_list.sh failed"

# The result itself, against a reference computed independently.
result="$out/scanner-result.txt"
"$scanner" --defaults "$tree" >"$result" || true
verdict=0
"$python" "$here/reference.py" "$tree" "$result" || verdict=1

# The trash at scale: folders of one name against distinct names and gio.
echo
echo "# Trash figures: trash_bench.sh"
trash_count=20000
[ $quick -eq 1 ] && trash_count=2000
status=0
"$here/trash_bench.sh" "$build" "$trash_count" "$([ $quick -eq 1 ] && echo 1 || echo 3)" || status=$?
[ $status -eq 0 ] || echo "  trash_bench.sh failed with status $status"

# GUI figures: any executable bench/gui_*.sh is run here with the build folder
# and the tree, and prints its own lines.
shopt -s nullglob
for gui in "$here"/gui_*.sh; do
    if [ -x "$gui" ]; then
        echo
        echo "# GUI figures: $(basename "$gui")"
        status=0
        "$gui" "$build" "$tree" || status=$?
        [ $status -eq 0 ] || echo "  $(basename "$gui") failed with status $status"
    fi
done
# Removal figures: for good and to the trash, against find -delete and gio trash.
echo
echo "# Removal figures: removal.sh"
if [ $quick -eq 1 ]; then
    "$here/removal.sh" "$build" 2000 1 || echo "  removal.sh failed with status $?"
else
    "$here/removal.sh" "$build" || echo "  removal.sh failed with status $?"
fi
exit $verdict
