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
. "$here/common.sh"
bench_usage 1 "BUILD_DIR [--quick]" "$@"
build="$(cd "$1" && pwd)"
quick=0
[ "${2:-}" = "--quick" ] && quick=1

scanner="$build/bin/hollowmere-scan"
bare="$build/bin/bare_walk"
need_built "$scanner" "$bare" "$build/bin/peak_memory" "$build/bin/trash_bench" "$build/bin/first_line" "$build/bin/first_result"
python=python3
command -v "$python" >/dev/null || { echo "$0: python3 is needed" >&2; exit 2; }
fd=""
command -v fdfind >/dev/null && fd=fdfind
[ -z "$fd" ] && command -v fd >/dev/null && fd=fd

if [ $quick -eq 1 ]; then
    folders=10000 files=27000 runs=3 cold_runs=1
else
    folders=100000 files=270000 runs=7 cold_runs=3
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

# --- the scanner as it was, built once from its commit -------------------------
# Built from the repository's own history into $out, so nothing outside this
# repository is needed. Prints the program, or nothing when it can't be built.
built_scanner() { # COMMIT
    local commit=$1 dir="$out/baseline-${1:0:12}"
    local program="$dir/build/bin/hollowmere-scan"
    if [ ! -x "$program" ]; then
        local repo
        repo="$(cd "$here/.." && pwd)"
        git -C "$repo" cat-file -e "$commit^{commit}" 2>/dev/null || return 0
        echo "Building the scanner of ${commit:0:12} for comparison ..." >&2
        rm -rf "$dir"
        mkdir -p "$dir/src"
        git -C "$repo" archive "$commit" | tar -x -C "$dir/src"
        local launcher=()
        command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        if ! { cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                   -DHOLLOWMERE_BUILD_TESTS=OFF "${launcher[@]}" &&
               cmake --build "$dir/build" --target hollowmere-scan; } >"$dir/build.log" 2>&1; then
            echo "  building it failed (see $dir/build.log): no comparison with it" >&2
        fi
    fi
    [ -x "$program" ] && echo "$program"
    return 0
}
# before: the engine before results were handed out as they are decided and
# before it chose its readers for the device.
baseline_commit=202e0999174b5bba1fde860d6474b2ad5062bac2
baseline=$(built_scanner "$baseline_commit")
# previous: the scanner before it told other programs' stores by their
# markers and kept the places the user's configuration names.
previous_commit=8e0f359c2e83af49ef3803bde4fbe55b89ae6e62
previous=$(built_scanner "$previous_commit")

# --- commands under test (each prints to /dev/null) ---------------------------
run_scanner() { "$scanner" --defaults "$tree" >/dev/null 2>&1; }
run_find() { find "$tree" -type d -empty >/dev/null 2>&1; }
run_fd() { "$fd" -u --type empty --type directory . "$tree" >/dev/null 2>&1; }
run_bare() { "$bare" "$tree" >/dev/null 2>&1; }
# The parallel floor: two threads, as many as the scanner reads with warm.
run_bare2() { "$bare" --threads 2 "$tree" >/dev/null 2>&1; }
run_before() { "$baseline" --defaults "$tree" >/dev/null 2>&1; }
run_previous() { "$previous" --defaults "$tree" >/dev/null 2>&1; }
run_fd16() { "$fd" -u -j16 --type empty --type directory . "$tree" >/dev/null 2>&1; }

tools=(scanner find)
[ -n "$baseline" ] && tools+=(before)
[ -n "$previous" ] && tools+=(previous)
[ -n "$fd" ] && tools+=(fd)
tools+=(bare bare2)

now_ns() { date +%s%N; }
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# time_runs RESULT COUNT PREPARE TOOL...: COUNT interleaved runs of each tool,
# PREPARE (a command, or :) before each; RESULT[tool] gets the times in µs.
time_runs() {
    local -n into=$1
    local count=$2 prepare=$3 i t start end
    shift 3
    for t in "$@"; do into[$t]=""; done
    for ((i = 1; i <= count; i++)); do
        for t in "$@"; do
            "$prepare"
            start=$(now_ns)
            "run_$t" || echo "  warning: $t exited with status $? (run $i)" >&2
            end=$(now_ns)
            into[$t]+="$(( (end - start) / 1000 )) "
        done
    done
}

echo "Warming up ..."
for t in "${tools[@]}"; do "run_$t" || true; done

echo "Timing $runs runs of each, interleaved ..."
declare -A times
time_runs times "$runs" : "${tools[@]}"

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
if [ -z "$baseline" ]; then echo "  before   the scanner of ${baseline_commit:0:12} could not be built: skipped"; fi
if [ -n "$baseline" ]; then echo "  (before: the scanner of ${baseline_commit:0:12}, results only once a root is read, 2 readers)"; fi
if [ -z "$previous" ]; then echo "  previous the scanner of ${previous_commit:0:12} could not be built: skipped"; fi
if [ -n "$previous" ]; then echo "  (previous: the scanner of ${previous_commit:0:12}, before the stores and the configured places)"; fi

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
# Against bare_walk --threads 2, the aim is 1.15.
ratio "scanner/bare2" "${med[scanner]}" "${med[bare2]}" 1.15 0
if [ -n "$baseline" ]; then ratio "scanner/before" "${med[scanner]}" "${med[before]}" 1.05 0; fi
if [ -n "$previous" ]; then ratio "scanner/previous" "${med[scanner]}" "${med[previous]}" 1.03 0; fi

# How soon the first result comes, against the whole scan of the same run:
# the engine's listener in-process, and the scanner's first line on a pipe.
firsts=""
pipes=""
for ((i = 1; i <= runs; i++)); do
    firsts+="$("$build/bin/first_result" "$tree" | awk '{printf "%.4f", $1 / $2}') "
    pipes+="$("$build/bin/first_line" "$scanner" --defaults "$tree" | awk '{printf "%.4f", $1 / $2}') "
done
median_of() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
"$build/bin/first_result" "$tree" | awk '{printf "First result (one run): engine %.1f ms of %.1f ms\n", $1, $2}'
"$build/bin/first_line" "$scanner" --defaults "$tree" |
    awk '{printf "First line on a pipe (one run): scanner %.1f ms of %.1f ms\n", $1, $2}'
ratio "first/engine" "$(median_of "$firsts")" 1 0.10 0
ratio "firstline/scan" "$(median_of "$pipes")" 1 0.10 0

# --- cold: the page cache dropped before every run ------------------------------
# Needs root. Each run starts from the disk, so few runs and the median.
if [ -w /proc/sys/vm/drop_caches ] && { drop_caches; } 2>/dev/null; then
    cold_tools=(scanner)
    [ -n "$baseline" ] && cold_tools+=(before)
    [ -n "$previous" ] && cold_tools+=(previous)
    [ -n "$fd" ] && cold_tools+=(fd fd16)
    echo
    echo "Cold: $cold_runs runs of each, the page cache dropped before every run ..."
    declare -A cold
    time_runs cold "$cold_runs" drop_caches "${cold_tools[@]}"
    declare -A cmed
    for t in "${cold_tools[@]}"; do
        cmed[$t]=$(median_us "${cold[$t]}")
        awk -v t="$t" -v us="${cmed[$t]}" 'BEGIN {printf "  %-8s %9.1f ms cold\n", t, us / 1000}'
    done
    echo "Cold ratios:"
    if [ -n "$fd" ]; then
        ratio "scanner/fd -u" "${cmed[scanner]}" "${cmed[fd]}" 0.5 0
        ratio "scanner/fd -j16" "${cmed[scanner]}" "${cmed[fd16]}" 1 1
    fi
    if [ -n "$baseline" ]; then ratio "scanner/before" "${cmed[scanner]}" "${cmed[before]}" 1 1; fi
    if [ -n "$previous" ]; then ratio "scanner/previous" "${cmed[scanner]}" "${cmed[previous]}" 1.03 0; fi
    cold_pipes=""
    for ((i = 1; i <= cold_runs; i++)); do
        drop_caches
        cold_pipes+="$("$build/bin/first_line" "$scanner" --defaults "$tree" | awk '{printf "%.4f", $1 / $2}') "
    done
    ratio "cold firstline" "$(median_of "$cold_pipes")" 1 0.10 0
    drop_caches
    "run_scanner" # warm again for what follows
else
    echo
    echo "Cold figures: skipped (dropping the page cache needs root: /proc/sys/vm/drop_caches)"
fi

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

# --junk=on, -x, --max-depth, --json and --older-than against the plain scan.
"$here/scan_options.sh" "$build" "$tree" "$runs" || echo "  scan_options.sh failed"
# Reading in result order: first result, floors, system calls a folder.
echo
echo "# Result-order figures: result_order.sh"
"$here/result_order.sh" "$build" $([ $quick -eq 1 ] && echo --quick) || echo "  result_order.sh failed with status $?"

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
# Deep chains: removal's time and memory against the scan alone and find -delete.
echo
echo "# Deep-chain figures: deep_chain.sh"
if [ $quick -eq 1 ]; then
    "$here/deep_chain.sh" "$build" 30000 || echo "  deep_chain.sh failed with status $?"
else
    "$here/deep_chain.sh" "$build" || echo "  deep_chain.sh failed with status $?"
fi
exit $verdict
