#!/usr/bin/env bash
# Deep-chain figures: a chain of DEPTH empty folders, each inside the one
# before (paths of DEPTH^2 bytes together: 10 GB at 100,000), removed by
# `hollowmere-scan --delete` and `--trash` and by the window's command (to
# the trash), each one's time and peak memory against the scan of the same
# chain alone and against `find ROOT -mindepth 1 -delete`. Targets: peak
# memory at most 256 MiB at every depth; removal / scan as low as the disk
# allows (the removal reads the chain twice and removes it once).
#
# usage: bench/deep_chain.sh BUILD_DIR [DEPTH...]     (default: 30000 100000)
# The chains are made below bench/out/ (or $HOLLOWMERE_BENCH_OUT); where the
# file system frees blocks one at a time (ext4 mounted with discard), every
# removal of a folder waits on the disk, and the ratios show it.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/common.sh"
bench_usage 1 "BUILD_DIR [DEPTH...]" "$@"
build="$(cd "$1" && pwd)"
shift
depths=("$@")
[ ${#depths[@]} -eq 0 ] && depths=(30000 100000)
scanner="$build/bin/hollowmere-scan"
peak="$build/bin/peak_memory"
window="$build/bin/removal_bench"
need_built "$scanner" "$peak"

out="${HOLLOWMERE_BENCH_OUT:-$here/out}/deep-chain"
rm -rf "$out"
mkdir -p "$out"
export XDG_DATA_HOME="$out/data"
chain="$out/chain"

# make_chain DEPTH: the chain below $chain, made through descriptors (its
# path is far longer than the system takes at once).
make_chain() {
    python3 - "$chain" "$1" <<'PY'
import os, sys
top, depth = sys.argv[1], int(sys.argv[2])
os.makedirs(top)
fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
for _ in range(depth):
    os.mkdir("d", dir_fd=fd)
    inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = inner
os.close(fd)
PY
}
# Removes whatever is left, chains in the trash included, without recursion.
clear_out() {
    [ -e "$chain" ] && find "$chain" -depth -delete 2>/dev/null || true
    [ -e "$XDG_DATA_HOME" ] && find "$XDG_DATA_HOME" -depth -delete 2>/dev/null || true
    mkdir -p "$XDG_DATA_HOME"
}
now_ns() { date +%s%N; }
# measure KEY LABEL CMD...: runs CMD under peak_memory; prints and keeps its
# milliseconds and peak KiB under KEY.
measure() {
    local key=$1 label=$2 start end kib
    shift 2
    start=$(now_ns)
    kib=$("$peak" "$@") || true
    end=$(now_ns)
    echo "$key $(((end - start) / 1000000)) ${kib:-0}" >>"$out/figures"
    printf '  %-22s %8d ms %8.1f MiB\n' "$label" $(((end - start) / 1000000)) "$(awk -v k="${kib:-0}" 'BEGIN {print k / 1024}')"
}
figure() { awk -v key="$1" -v f="$2" '$1 == key {print $f}' "$out/figures"; }

status=0
for depth in "${depths[@]}"; do
    echo "== a chain $depth folders deep (ms, peak MiB) =="
    : >"$out/figures"
    clear_out
    make_chain "$depth"
    measure scan "scan alone" "$scanner" --defaults "$chain"
    measure delete "hollowmere --delete" "$scanner" --defaults --delete "$chain"
    clear_out
    make_chain "$depth"
    measure trash "hollowmere --trash" "$scanner" --defaults --trash "$chain"
    if [ -x "$window" ]; then
        clear_out
        make_chain "$depth"
        QT_QPA_PLATFORM=offscreen measure window "window, to the trash" "$window" "$chain" trash
    fi
    clear_out
    make_chain "$depth"
    measure find "find -delete" find "$chain" -mindepth 1 -delete
    for key in delete trash window; do
        [ -n "$(figure $key 2)" ] || continue
        awk -v key="$key" -v t="$(figure $key 2)" -v k="$(figure $key 3)" -v s="$(figure scan 2)" \
            -v f="$(figure find 2)" 'BEGIN {
            ok = k / 1024 <= 256
            printf "  %-7s / scan alone = %.2f, / find -delete = %.2f, peak %.1f MiB (target <= 256)  %s\n",
                   key, t / s, t / f, k / 1024, ok ? "PASS" : "MISS"
            exit ok ? 0 : 1
        }' || status=1
    done
done
clear_out
rm -rf "$out"
exit $status
