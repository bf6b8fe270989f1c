#!/usr/bin/env bash
# Runs the Windows scanner (under Wine) and the Linux scanner on one tree and
# compares what they print, separators aside (Wine shows / as Z:\).
#   compare_with_linux.sh WINE-RUN PREFIX SCANNER.exe LINUX-SCANNER TREE
set -euo pipefail
wine_run="$1" prefix="$2" windows="$3" linux="$4" tree="$5"

rm -rf "$tree"
mkdir -p "$tree"
tree="$(realpath "$tree")"
cd "$tree"
mkdir -p a/b/c d/e "Ärger/中文" "x y/z" .hidden/inner .hidden2 RECYCLER/inside "System Volume Information"
mkdir -p full/deep/er zero/sub mixed/sub linked/here 😀 "name.with.dots"
echo content > full/deep/er/file
: > zero/a
: > zero/sub/b
: > mixed/a
echo content > mixed/sub/b
: > .hidden2/.dotfile
ln -s ../../a linked/here/link      # a link counts as a file on both (Wine hides dangling ones)
mkdir -p many
for i in $(seq 1 60); do mkdir -p "many/n$i/m"; done
echo content > many/n7/m/file

fail=0
compare() {
    local expected actual
    expected="$("$linux" "$@" "$tree" | tr '\0' '\n')" || true
    # Wine names / as Z:; its results come back with \ between names.
    local windows_args=() arg
    for arg in "$@"; do
        case "$arg" in
            --ignore-names=/*) path="${arg#--ignore-names=}"; windows_args+=("--ignore-names=Z:${path//\//\\}") ;;
            *) windows_args+=("$arg") ;;
        esac
    done
    actual="$("$wine_run" "$prefix" "$windows" "${windows_args[@]}" "Z:${tree//\//\\}" | tr '\0' '\n' |
              sed -e 's|^Z:||' -e 's|\\|/|g')" || true
    if [ "$expected" != "$actual" ]; then
        echo "MISMATCH with $*:"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
        fail=1
    elif [ -z "$expected" ]; then
        echo "no results with $*: the tree was not scanned"
        fail=1
    else
        echo "same $(printf '%s\n' "$expected" | wc -l) folders with $*"
    fi
}
compare --defaults
compare --defaults --zero-byte=off
compare --defaults --ignore-hidden=on
compare --defaults -0
# A names file read through each system's own calls (CR LF lines, as a
# Windows editor leaves them).
names="$(dirname "$tree")/names.txt"
printf 'many\r\nÄRGER\r\nx Y\r\n' > "$names"
compare --defaults "--ignore-names=$names"

# Exit status and message for a root that is not a folder, on both.
set +e
"$linux" --defaults "$tree/zero/a" >/dev/null 2>&1; linux_status=$?
"$wine_run" "$prefix" "$windows" --defaults "Z:${tree//\//\\}\\zero\\a" >/dev/null 2>&1; windows_status=$?
set -e
if [ "$linux_status" != "$windows_status" ]; then
    echo "exit status for a file as root: Linux $linux_status, Windows $windows_status"
    fail=1
fi
rm -rf "$tree" "$names"
exit $fail
