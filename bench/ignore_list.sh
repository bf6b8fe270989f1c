#!/usr/bin/env bash
# The cost of a long ignore list: the scanner with a list of 10,000 names
# against the same scan with the default list, interleaved, on one tree.
# The long list ends with the five default names, so both runs must print
# the same result (checked).
#
# usage: bench/ignore_list.sh BUILD_DIR TREE [RUNS]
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
defaults="$work/default-names.txt"
long="$work/long-names.txt"
printf '%s\n' "System Volume Information" RECYCLER Recycled NtUninstall '$RECYCLE.BIN' >"$defaults"
{
    for ((i = 0; i < 9995; i++)); do printf 'ignored folder name %05d\n' "$i"; done
    cat "$defaults"
} >"$long"

run_default() { "$scanner" --defaults --ignore-names="$defaults" "$tree" >"$work/default.out" 2>/dev/null; }
run_long() { "$scanner" --defaults --ignore-names="$long" "$tree" >"$work/long.out" 2>/dev/null; }

now_ns() { date +%s%N; }
run_default || true
run_long || true
t_default="" t_long=""
for ((i = 1; i <= runs; i++)); do
    start=$(now_ns); run_default || true; end=$(now_ns); t_default+="$(( (end - start) / 1000 )) "
    start=$(now_ns); run_long || true; end=$(now_ns); t_long+="$(( (end - start) / 1000 )) "
done
median_us() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
m_default=$(median_us "$t_default")
m_long=$(median_us "$t_long")
same=MATCH
cmp -s "$work/default.out" "$work/long.out" || same=MISMATCH
echo "Ignore list of $(wc -l <"$long") names against the default list (medians of $runs runs):"
awk -v a="$m_long" -v b="$m_default" -v same="$same" 'BEGIN {
    r = a / b
    printf "  long/default     %.1f / %.1f ms = %.2f  (target <= 1.20)  %s; results %s\n",
           a / 1000, b / 1000, r, r <= 1.2 ? "PASS" : "MISS", same
}'
[ "$same" = MATCH ]
