#!/usr/bin/env bash
# The cost of the scanner's own options: --junk=on, -x, --max-depth, --json
# and --older-than, each against the plain scan, interleaved, on one tree.
# -x, a --max-depth deeper than the tree and an --older-than every file
# passes change nothing in the result (checked); --junk=on may list more.
#
# usage: bench/scan_options.sh BUILD_DIR TREE [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/common.sh"
bench_usage 2 "BUILD_DIR TREE [RUNS]" "$@"
scanner="$1/bin/hollowmere-scan"
tree="$2"
runs="${3:-7}"
need_built "$scanner"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

names=(plain junk x depth json older)
declare -A options=(
    [plain]=""
    [junk]="--junk=on"
    [x]="-x"
    [depth]="--max-depth=1000"
    [json]="--json"
    [older]="--older-than=0m"
)
declare -A targets=([junk]=1.05 [x]=1.05 [depth]=1.05 [json]=1.05 [older]=1.30)
declare -A times

run() { # NAME
    # shellcheck disable=SC2086 # the options are words
    "$scanner" --defaults ${options[$1]} "$tree" >"$work/$1.out" 2>/dev/null || true
}
now_ns() { date +%s%N; }
TIMEFORMAT='%U %S'
for name in "${names[@]}"; do run "$name"; done # warm the cache
for ((i = 1; i <= runs; i++)); do
    for name in "${names[@]}"; do
        start=$(now_ns)
        { time run "$name"; } 2>>"$work/$name.cpu"
        end=$(now_ns)
        times[$name]+="$(( (end - start) / 1000 )) "
    done
done
# Processor time (user and system) of the scanner, less moved by other
# programs on the machine than the time on the clock.
cpu_median() { awk '{print $1 + $2}' "$work/$1.cpu" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
plain_cpu=$(cpu_median plain)
median_us() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
# The fastest run too: on a shared machine the least disturbed one.
min_us() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | head -1; }
plain=$(median_us "${times[plain]}")
plain_min=$(min_us "${times[plain]}")
echo "Scanner options against the plain scan (medians of $runs runs, plain $(awk -v p="$plain" 'BEGIN {printf "%.1f", p / 1000}') ms):"
verdict=0
for name in "${names[@]:1}"; do
    m=$(median_us "${times[$name]}")
    fastest=$(min_us "${times[$name]}")
    cpu=$(cpu_median "$name")
    same=""
    case $name in
        x|depth|older) cmp -s "$work/plain.out" "$work/$name.out" && same="; results MATCH" || { same="; results MISMATCH"; verdict=1; } ;;
    esac
    awk -v a="$m" -v b="$plain" -v fa="$fastest" -v fb="$plain_min" -v ca="$cpu" -v cb="$plain_cpu" -v t="${targets[$name]}" \
        -v label="${options[$name]}" -v same="$same" 'BEGIN {
        r = a / b
        printf "  %-18s %8.1f ms  ratio %.2f (fastest runs %.2f, processor time %.2f)  (target <= %.2f)  %s%s\n",
               label, a / 1000, r, fa / fb, (cb > 0 ? ca / cb : 0), t, (r <= t ? "PASS" : "MISS"), same
    }'
done
exit $verdict
