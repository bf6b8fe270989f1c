#!/usr/bin/env bash
# The cost of the scanner's own options: --junk=on, -x, --max-depth, --json
# and --older-than, each against the plain scan, interleaved, on one tree.
# -x, a --max-depth deeper than the tree and an --older-than every file
# passes change nothing in the result (checked); --junk=on may list more.
#
# usage: bench/scan_options.sh BUILD_DIR TREE [RUNS]
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR TREE [RUNS]" >&2
    exit 2
fi
scanner="$1/bin/hollowmere-scan"
tree="$2"
runs="${3:-7}"
[ -x "$scanner" ] || { echo "$0: $scanner is missing; build first" >&2; exit 2; }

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
for name in "${names[@]}"; do run "$name"; done # warm the cache
for ((i = 1; i <= runs; i++)); do
    for name in "${names[@]}"; do
        start=$(now_ns); run "$name"; end=$(now_ns)
        times[$name]+="$(( (end - start) / 1000 )) "
    done
done
median_us() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
plain=$(median_us "${times[plain]}")
echo "Scanner options against the plain scan (medians of $runs runs, plain $(awk -v p="$plain" 'BEGIN {printf "%.1f", p / 1000}') ms):"
verdict=0
for name in "${names[@]:1}"; do
    m=$(median_us "${times[$name]}")
    same=""
    case $name in
        x|depth|older) cmp -s "$work/plain.out" "$work/$name.out" && same="; results MATCH" || { same="; results MISMATCH"; verdict=1; } ;;
    esac
    awk -v a="$m" -v b="$plain" -v t="${targets[$name]}" -v label="${options[$name]}" -v same="$same" 'BEGIN {
        r = a / b
        printf "  %-18s %8.1f ms  ratio %.2f  (target <= %.2f)  %s%s\n", label, a / 1000, r, t, r <= t ? "PASS" : "MISS", same
    }'
done
exit $verdict
