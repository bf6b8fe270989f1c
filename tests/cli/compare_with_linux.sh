#!/usr/bin/env bash
# Runs the Windows scanner (under Wine) and the Linux scanner on one tree and
# compares what they print, separators aside (Wine shows / as Z:\).
#   compare_with_linux.sh WINE-RUN PREFIX SCANNER.exe LINUX-SCANNER TREE
set -euo pipefail
wine_run="$1" prefix="$2" windows="$3" linux="$4" tree="$5"

# The same tree at $1.
make_tree() (
    rm -rf "$1"
    mkdir -p "$1"
    cd "$1"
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
)
make_tree "$tree"
tree="$(realpath "$tree")"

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

# Without --defaults the Windows scanner reads the registry, where the
# original program kept its settings: Check3 "1" there is --ignore-hidden=on.
key='HKCU\Software\VB and VBA Program Settings\Quillfern\Hollowmere'
"$wine_run" "$prefix" reg add "$key" /v Check3 /t REG_SZ /d 1 /f >/dev/null
expected="$("$linux" --defaults --ignore-hidden=on "$tree")" || true
actual="$("$wine_run" "$prefix" "$windows" "Z:${tree//\//\\}" | sed -e 's|^Z:||' -e 's|\\|/|g')" || true
"$wine_run" "$prefix" reg delete "$key" /v Check3 /f >/dev/null
if [ "$expected" = "$actual" ] && [ -n "$expected" ]; then
    echo "the settings in the registry are read: same $(printf '%s\n' "$expected" | wc -l) folders"
else
    echo "MISMATCH with Check3 in the registry:"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
    fail=1
fi

# Exit status and message for a root that is not a folder, on both.
set +e
"$linux" --defaults "$tree/zero/a" >/dev/null 2>&1; linux_status=$?
"$wine_run" "$prefix" "$windows" --defaults "Z:${tree//\//\\}\\zero\\a" >/dev/null 2>&1; windows_status=$?
set -e
if [ "$linux_status" != "$windows_status" ]; then
    echo "exit status for a file as root: Linux $linux_status, Windows $windows_status"
    fail=1
fi
# Wine has no working recycle bin: --trash must leave every folder where it
# is, say why, and end with status 1, never delete anything instead.
before="$(cd "$tree" && find . | sort)"
set +e
trash_err="$("$wine_run" "$prefix" "$windows" --defaults --trash "Z:${tree//\//\\}" 2>&1 >/dev/null)"
trash_status=$?
set -e
after="$(cd "$tree" && find . | sort)"
if [ "$before" != "$after" ] || [ "$trash_status" != 1 ] || [ -z "$trash_err" ]; then
    echo "--trash under Wine: status $trash_status, tree kept: $([ "$before" = "$after" ] && echo yes || echo NO)"
    printf '%s\n' "$trash_err" | head -3
    fail=1
else
    echo "--trash under Wine kept all $(printf '%s\n' "$before" | wc -l) entries: $(printf '%s\n' "$trash_err" | head -1)"
fi

# On a console (script gives Wine a terminal, which it makes a console) the
# names must show as they are, not as UTF-8 read in the console's code page.
console_out=""
if ! script -qc true /dev/null >/dev/null 2>&1; then
    echo "no terminal to be had here: the console is not checked"
elif console_out="$(script -qc "$(printf '%q ' "$wine_run" "$prefix" "$windows" --defaults \
                                          "Z:${tree//\//\\}\\Ärger")" /dev/null)" &&
     printf '%s' "$console_out" | grep -qF 'Ärger\中文'; then
    echo "a console shows the names as they are"
else
    echo "a console shows: $(printf '%s' "$console_out" | od -c | head -3)"
    fail=1
fi

# --delete: one removal core on both systems, so the same folders go (and
# the same stay) on two copies of the tree.
make_tree "$tree.linux"
make_tree "$tree.windows"
set +e
linux_gone="$("$linux" --defaults --delete "$tree.linux" 2>/dev/null | sed "s|^$tree.linux||")"
windows_gone="$("$wine_run" "$prefix" "$windows" --defaults --delete "Z:${tree//\//\\}.windows" 2>/dev/null |
                sed -e 's|\\|/|g' -e "s|^Z:$tree.windows||")"
set -e
linux_left="$(cd "$tree.linux" && find . | sort)"
windows_left="$(cd "$tree.windows" && find . | sort)"
if [ "$linux_gone" != "$windows_gone" ] || [ "$linux_left" != "$windows_left" ] || [ -z "$linux_gone" ]; then
    echo "--delete differs:"
    diff <(printf '%s\n' "$linux_gone") <(printf '%s\n' "$windows_gone") || true
    diff <(printf '%s\n' "$linux_left") <(printf '%s\n' "$windows_left") || true
    fail=1
else
    echo "--delete removed the same $(printf '%s\n' "$linux_gone" | wc -l) folders on both, $(printf '%s\n' "$linux_left" | wc -l) entries left"
fi

rm -rf "$tree" "$tree.linux" "$tree.windows" "$names"
exit $fail
