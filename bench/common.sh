# What every bench script begins with; sourced, never run.

# bench_usage COUNT USAGE "$@": stops with the usage (status 2) unless at
# least COUNT arguments were given.
bench_usage() {
    local need=$1 usage=$2
    shift 2
    if [ $# -lt "$need" ]; then
        echo "usage: $0 $usage" >&2
        exit 2
    fi
}

# need_built PROGRAM...: stops (status 2) at the first one not built.
need_built() {
    local exe
    for exe in "$@"; do
        [ -x "$exe" ] || { echo "$0: $exe is missing; build first" >&2; exit 2; }
    done
}
