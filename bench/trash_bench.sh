#!/usr/bin/env bash
# Trashing at scale: COUNT folders that all share one name (in different
# parents) against COUNT folders of distinct names, both through Hollowmere's
# trash, and `gio trash` on the distinct ones, all given at once (in batches
# where the command line would be too long). Each figure is the whole command,
# start to end, the median of RUNS interleaved runs, with a private
# XDG_DATA_HOME (and HOME, which GIO compares against) on the same file system
# as the trees.
#
# usage: bench/trash_bench.sh BUILD_DIR [COUNT] [RUNS]   (defaults 20000 and 3)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/common.sh"
bench_usage 1 "BUILD_DIR [COUNT] [RUNS]" "$@"
build="$(cd "$1" && pwd)"
count="${2:-20000}"
runs="${3:-3}"
helper="$build/bin/trash_bench"
need_built "$helper"
have_gio=0
command -v gio >/dev/null && have_gio=1

out="${HOLLOWMERE_BENCH_OUT:-$here/out}"
mkdir -p "$out"
work="$(mktemp -d "$out/trash-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" HOME="$work"

now_ns() { date +%s%N; }
fresh() { # kind: a new tree and an empty trash, written out before the timing
    rm -rf "$work/tree" "$work/data"
    "$helper" make "$1" "$count" "$work/tree"
    sync
}
time_us() { # command...: prints the microseconds it took
    local start end
    start=$(now_ns)
    "$@" >/dev/null
    end=$(now_ns)
    echo $(( (end - start) / 1000 ))
}
run_same() { "$helper" trash same "$count" "$work/tree"; }
run_distinct() { "$helper" trash distinct "$count" "$work/tree"; }
run_gio() { "$helper" list distinct "$count" "$work/tree" | xargs -0 -r -s 1000000 gio trash; }

kinds=(same distinct)
[ $have_gio -eq 1 ] && kinds+=(gio)
declare -A times
for k in "${kinds[@]}"; do times[$k]=""; done

echo "Trashing $count folders, $runs interleaved runs of each ..."
for ((i = 1; i <= runs; i++)); do
    # Each run starts with another kind, so what one kind's clean-up leaves
    # the file system to do doesn't always land on the same next kind.
    order=("${kinds[@]:$(( (i - 1) % ${#kinds[@]} ))}" "${kinds[@]:0:$(( (i - 1) % ${#kinds[@]} ))}")
    for k in "${order[@]}"; do
        case $k in same) fresh same ;; *) fresh distinct ;; esac
        us=$(time_us "run_$k")
        left=$(find "$work/tree" -mindepth 2 -maxdepth 2 | wc -l)
        [ "$left" -eq 0 ] || echo "  warning: $k left $left folders (run $i)" >&2
        times[$k]+="$us "
    done
done

median_us() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
declare -A med
echo "Medians of $runs runs:"
for k in "${kinds[@]}"; do
    med[$k]=$(median_us "${times[$k]}")
    awk -v k="$k" -v us="${med[$k]}" -v n="$count" 'BEGIN {
        label["same"] = "one name"; label["distinct"] = "distinct names"; label["gio"] = "gio trash, distinct"
        printf "  %-20s %9.1f ms  %6.1f us a folder\n", label[k], us / 1000, us / n
    }'
done
[ $have_gio -eq 0 ] && echo "  gio trash            not installed (Debian package libglib2.0-bin): skipped"

ratio() { # name numerator denominator limit
    awk -v n="$1" -v a="$2" -v b="$3" -v lim="$4" 'BEGIN {
        r = a / b
        printf "  %-18s %5.2f  (target <= %.2f)  %s\n", n, r, lim, r <= lim ? "PASS" : "MISS"
    }'
}
echo "Ratios:"
ratio "same/distinct" "${med[same]}" "${med[distinct]}" 1.5
if [ $have_gio -eq 1 ]; then
    ratio "same/gio" "${med[same]}" "${med[gio]}" 1.5
    ratio "distinct/gio" "${med[distinct]}" "${med[gio]}" 1.5
fi
