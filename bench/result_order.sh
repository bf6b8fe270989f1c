#!/usr/bin/env bash
# Reading in result order: on a tree whose first subtrees are big empty ones
# (gen_tree.py --empty-first), how soon the first result comes against the
# whole scan, the scan against bare getdents64 walks on 2 threads (warm) and
# 32 threads (cold, the disk's floor) and against fd, the system calls a
# folder from strace -c (with the zero-byte rule on and off), and the warm
# scan against the scanner of an earlier commit on both trees.
#
# usage: bench/result_order.sh BUILD_DIR [--quick]
#   HOLLOWMERE_SCANNER=PROGRAM  measure that scanner instead of BUILD_DIR's
# Cold figures need root (the page cache is dropped before every cold run);
# system calls need strace (installed with apt-get when missing and possible).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/common.sh"
bench_usage 1 "BUILD_DIR [--quick]" "$@"
build="$(cd "$1" && pwd)"
quick=0
[ "${2:-}" = "--quick" ] && quick=1
scanner="${HOLLOWMERE_SCANNER:-$build/bin/hollowmere-scan}"
bare="$build/bin/bare_walk"
first_line="$build/bin/first_line"
need_built "$scanner" "$bare" "$first_line"

if [ $quick -eq 1 ]; then
    folders=10000 files=27000 empty=1000 runs=3 cold_runs=1
else
    folders=100000 files=270000 empty=10000 runs=5 cold_runs=3
fi
out="${HOLLOWMERE_BENCH_OUT:-$here/out}"
mkdir -p "$out"
make_tree() { # PATH ARGS...
    local path=$1
    shift
    if [ ! -f "$path.done" ]; then
        rm -rf "$path"
        echo "Making the tree in $path ..."
        python3 "$here/gen_tree.py" "$path" --folders "$folders" --files "$files" "$@"
        touch "$path.done"
    fi
}
tree="$out/tree-$folders-$files-empty$empty-v1"
bench_tree="$out/tree-$folders-$files-v1" # the tree of run.sh
make_tree "$tree" --empty-first "$empty"
make_tree "$bench_tree"

# The scanner to keep up with: built once from its commit (as run.sh does).
earlier_commit=25db4f66de33b75e0a1d7bce2c7cad78f5d59b74
earlier=""
if git -C "$here/.." cat-file -e "$earlier_commit^{commit}" 2>/dev/null; then
    commit=$earlier_commit
    dir="$out/baseline-${commit:0:12}"
    earlier="$dir/build/bin/hollowmere-scan"
    if [ ! -x "$earlier" ]; then
        echo "Building the scanner of ${commit:0:12} for comparison ..." >&2
        rm -rf "$dir"
        mkdir -p "$dir/src"
        git -C "$here/.." archive "$commit" | tar -x -C "$dir/src"
        launcher=()
        command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        { cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DHOLLOWMERE_BUILD_TESTS=OFF "${launcher[@]}" &&
          cmake --build "$dir/build" --target hollowmere-scan; } >"$dir/build.log" 2>&1 || true
    fi
    [ -x "$earlier" ] || earlier=""
fi

now_ns() { date +%s%N; }
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }
median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
range() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s to %s", lo, hi}'; }
ratio() { # name numerator denominator limit
    awk -v n="$1" -v a="$2" -v b="$3" -v lim="$4" 'BEGIN {
        r = a / b
        printf "  %-26s %5.2f  (target <= %.2f)  %s\n", n, r, lim, r <= lim ? "PASS" : "MISS"
    }'
}

run_scan() { "$scanner" --defaults "$1" >/dev/null 2>&1 || true; }
run_earlier() { "$earlier" --defaults "$1" >/dev/null 2>&1 || true; }
run_bare2() { "$bare" --threads 2 "$1" >/dev/null 2>&1 || true; }
run_bare32() { "$bare" --threads 32 "$1" >/dev/null 2>&1 || true; }
run_fd() { fdfind -u --type empty --type directory . "$1" >/dev/null 2>&1 || true; }

# time_runs RESULT COUNT PREPARE TREE TOOL...: interleaved runs, times in µs.
time_runs() {
    local -n into=$1
    local count=$2 prepare=$3 where=$4 i t start end
    shift 4
    for t in "$@"; do into[$t]=""; done
    for ((i = 1; i <= count; i++)); do
        for t in "$@"; do
            "$prepare"
            start=$(now_ns)
            "run_$t" "$where"
            end=$(now_ns)
            into[$t]+="$(((end - start) / 1000)) "
        done
    done
}

folder_count=$("$bare" "$tree" | awk '{print $2}')
echo "Tree: $tree ($folder_count folders, the first $((empty * 2 / 3)) in result order one empty tree)"
echo "Scanner: $scanner"

# --- warm ---------------------------------------------------------------------
warm_tools=(scan bare2)
[ -n "$earlier" ] && warm_tools+=(earlier)
for t in "${warm_tools[@]}"; do "run_$t" "$tree"; done
declare -A warm
time_runs warm "$runs" : "$tree" "${warm_tools[@]}"
pipes=""
for ((i = 1; i <= runs; i++)); do
    pipes+="$("$first_line" "$scanner" --defaults "$tree" | awk '{printf "%.4f", $1 / $2}') "
done
"$first_line" "$scanner" --defaults "$tree" | awk '{printf "First line on a pipe (one run): %.1f ms of %.1f ms\n", $1, $2}'
echo "Warm, medians of $runs runs:"
declare -A wmed
for t in "${warm_tools[@]}"; do
    wmed[$t]=$(median "${warm[$t]}")
    awk -v t="$t" -v us="${wmed[$t]}" 'BEGIN {printf "  %-8s %9.1f ms\n", t, us / 1000}'
done
echo "  (bare2: bare_walk --threads 2; earlier: the scanner of ${earlier_commit:0:12})"
ratio "first line/scan" "$(median "$pipes")" 1 0.10
echo "      over $runs runs: $(range "$pipes")"
ratio "scan/bare 2 threads" "${wmed[scan]}" "${wmed[bare2]}" 1.2
[ -n "$earlier" ] && ratio "scan/earlier" "${wmed[scan]}" "${wmed[earlier]}" 1.0

if [ -n "$earlier" ]; then
    declare -A bwarm
    run_scan "$bench_tree"
    run_earlier "$bench_tree"
    time_runs bwarm "$runs" : "$bench_tree" scan earlier
    echo "Bench tree $bench_tree, warm, medians of $runs runs:"
    awk -v a="$(median "${bwarm[scan]}")" -v b="$(median "${bwarm[earlier]}")" \
        'BEGIN {printf "  scan %.1f ms, earlier %.1f ms\n", a / 1000, b / 1000}'
    ratio "bench tree scan/earlier" "$(median "${bwarm[scan]}")" "$(median "${bwarm[earlier]}")" 1.0
fi

# --- system calls a folder ----------------------------------------------------
if ! command -v strace >/dev/null && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing strace ..."
    apt-get install -y -qq strace >/dev/null 2>&1 || true
fi
syscalls() { # LABEL ARGS...: calls a folder of the scanner with ARGS on the tree
    local label=$1 counts="$out/strace-counts.txt"
    shift
    strace -f -c -o "$counts" "$scanner" "$@" "$tree" >/dev/null 2>&1 || true
    awk -v n="$folder_count" -v label="$label" '
        $NF ~ /^[a-z0-9_]+$/ && $4 ~ /^[0-9]+$/ {c[$NF] = $4}
        END {
            printf "  %s: getdents64 %.2f, opens %.2f (openat2 %.2f), closes %.2f, size look-ups %.2f, futex %.2f a folder\n",
                label, c["getdents64"] / n, (c["openat"] + c["openat2"]) / n, c["openat2"] / n, c["close"] / n,
                (c["newfstatat"] + c["statx"] + c["fstatat64"]) / n, c["futex"] / n
        }' "$counts"
}
if command -v strace >/dev/null; then
    echo "System calls a folder (strace -c):"
    syscalls "--defaults" --defaults
    syscalls "--zero-byte=off" --defaults --zero-byte=off
else
    echo "System calls: skipped (strace is not installed and could not be)"
fi

# --- cold ---------------------------------------------------------------------
if [ -w /proc/sys/vm/drop_caches ] && { drop_caches; } 2>/dev/null; then
    cold_tools=(scan bare32)
    command -v fdfind >/dev/null && cold_tools+=(fd)
    declare -A cold
    time_runs cold "$cold_runs" drop_caches "$tree" "${cold_tools[@]}"
    echo "Cold, medians of $cold_runs runs, the page cache dropped before each:"
    declare -A cmed
    for t in "${cold_tools[@]}"; do
        cmed[$t]=$(median "${cold[$t]}")
        awk -v t="$t" -v us="${cmed[$t]}" 'BEGIN {printf "  %-8s %9.1f ms\n", t, us / 1000}'
    done
    echo "  (bare32: bare_walk --threads 32; fd: fdfind -u)"
    ratio "cold scan/bare 32 threads" "${cmed[scan]}" "${cmed[bare32]}" 1.2
    if command -v fdfind >/dev/null; then
        ratio "cold scan/fd -u" "${cmed[scan]}" "${cmed[fd]}" 0.4
    else
        echo "  cold scan/fd -u: skipped (fd is not installed; Debian package fd-find)"
    fi
    drop_caches
    run_scan "$tree" # warm again for what follows
else
    echo "Cold figures: skipped (dropping the page cache needs root: /proc/sys/vm/drop_caches)"
fi
