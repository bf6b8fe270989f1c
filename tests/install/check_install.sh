#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree as a desktop
# and a shell see it; then starts the installed programs from there.
#   check_install.sh BUILD_DIR PLUGIN_DIR APP_ID PROGRAM_DIR HOME_PAGE BUILD_TREE_HOME_PAGE VERSION
set -uo pipefail

build=$1 plugins=$2 app_id=$3 program_dir=$4 home_page=$5 build_home_page=$6 version=$7
work=$(mktemp -d "${TMPDIR:-/tmp}/hm-install.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
stage=$work/stage
usr=$stage/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; exit 1; }

# --- the tree
prog=$usr/$program_dir
check "bin/hollowmere-scan is a program" test -x "$usr/bin/hollowmere-scan" -a -f "$usr/bin/hollowmere-scan"
check "bin/hollowmere is a link" test -L "$usr/bin/hollowmere"
check "bin/hollowmere leads to the program" test "$(readlink -f "$usr/bin/hollowmere")" = "$(readlink -f "$prog/hollowmere")"
case $(readlink "$usr/bin/hollowmere") in /*) fail "bin/hollowmere link is absolute" ;; esac
check "program is executable" test -x "$prog/hollowmere"
check "HAND-M.CUR beside the program" test -s "$prog/HAND-M.CUR"
check "skin beside the program" test -s "$prog/x/o.cjs"
check "splash picture" test -s "$prog/Splash/hollowmere.png"
for n in 1 2; do
    check "sample folder $n" test -d "$prog/Samples/This one is empty $n"
    check "sample folder $n is empty" test -z "$(ls -A "$prog/Samples/This one is empty $n")"
done
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
check "desktop entry" test -f "$desktop"
check "metainfo" test -f "$metainfo"
for size in 64 256; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    check "icon $size" test -f "$icon"
    file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $size is not a $size x $size PNG"
done
check "desktop entry names the icon" grep -qx "Icon=$app_id" "$desktop"
folder_desktop=$usr/share/applications/zz-$app_id-folder.desktop
check "folder entry" test -f "$folder_desktop"
for entry in "$desktop" "$folder_desktop"; do
    check "$(basename "$entry") hands folders over" grep -qx 'Exec=hollowmere %F' "$entry"
done
check "folder entry offers folders" grep -qx 'MimeType=inode/directory;' "$folder_desktop"
check "launcher's entry offers no type" test -z "$(grep '^MimeType=' "$desktop")"
check "metainfo launches the entry" grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
for page in hollowmere hollowmere-scan; do
    check "manual page $page" test -f "$usr/share/man/man1/$page.1.gz"
done
check "bash completion" test -f "$usr/share/bash-completion/completions/hollowmere-scan"
check "fish completion" test -f "$usr/share/fish/vendor_completions.d/hollowmere-scan.fish"
zsh=$(ls "$usr"/share/zsh/*/_hollowmere-scan 2>/dev/null)
check "zsh completion" test -n "$zsh"
doc=$usr/share/doc/hollowmere
check "page installed" test -s "$doc/index.html"
check "copyright" test -s "$doc/copyright"
grep -qx 'License: GPL-3.0+' "$doc/copyright" || fail "copyright names no GPL-3.0+ licence"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "metainfo names no project licence"
for src in $(grep -o '<img src="[^"]*"' "$doc/index.html" | sed 's/<img src="\(.*\)"/\1/'); do
    check "page picture $src" test -s "$doc/$src"
done
grep -q '<img src="main-window.png"' "$doc/index.html" || fail "page shows the main window"
# A page for users: how to get removed folders back, not how to build.
grep -q '<h2[^>]*>Where removed folders go, and how to get them back</h2>' "$doc/index.html" ||
    fail "page tells where removed folders go"
grep -qE 'cmake|apt-get|Ninja' "$doc/index.html" && fail "page holds build instructions"
check "home page from the program folder" test "$(readlink -f "$prog/$home_page")" = "$(readlink -f "$doc/index.html")"
check "build tree's page from its program folder" test -s "$build/bin/$build_home_page"

# --- what desktops and AppStream tools check
desktop-file-validate "$desktop" || fail "desktop-file-validate"
desktop-file-validate "$folder_desktop" || fail "desktop-file-validate of the folder entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

# --- manual pages render without a warning
for page in hollowmere hollowmere-scan; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man warns on $page: $out"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$usr/share/man/man1/$page.1.gz" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "WHAT COUNTS AS EMPTY"; do
        grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
    done
    [ "$page" = hollowmere-scan ] && scan_page=$text
done

# --- the installed scanner
scan=$usr/bin/hollowmere-scan
check "scanner version" test "$("$scan" --version)" = "hollowmere-scan $version"
mkdir -p "$work/tree/a/b" "$work/tree/kept" && echo data >"$work/tree/kept/file"
out=$(XDG_CONFIG_HOME=$work/none "$scan" --defaults --skip-system=off "$work/tree")
check "scanner lists the empty folders" test "$out" = "$(printf '%s\n%s' "$work/tree/a" "$work/tree/a/b")"
# Every option the scanner's help names is in its manual page and completions.
bash_completion=$usr/share/bash-completion/completions/hollowmere-scan
for option in $("$scan" --help | grep -oE '(^|[ ,])--?[a-z0-9][a-z0-9-]*' | tr -d ' ,' | sort -u); do
    grep -qF -- "$option" <<<"$scan_page" || fail "manual page lacks $option"
    grep -qF -- "$option" "$bash_completion" || fail "bash completion lacks $option"
    grep -qF -- "${option#-}" "$zsh" || fail "zsh completion lacks $option"
    grep -qE -- "-(l|s) ${option##*-}\b" "$usr/share/fish/vendor_completions.d/hollowmere-scan.fish" ||
        grep -qE -- "-l ${option#--}( |$)" "$usr/share/fish/vendor_completions.d/hollowmere-scan.fish" ||
        fail "fish completion lacks $option"
done

# ... and the page and the completions offer no option the scanner lacks.
help_text=$("$scan" --help)
documented=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$scan_page" | grep -oE '^ {7}--?[a-z0-9][a-z0-9-]*(, --?[a-z0-9-]+)?' |
    tr ',' '\n' | tr -d ' ' | sort -u)
[ -n "$documented" ] || fail "no option found in the manual page"
offered=$(sed -n "/compgen -W '--/,/-- \"\$cur\")/p" "$bash_completion" | grep -oE -- '(^|[ '\''])--?[a-z0-9][a-z0-9-]*' | tr -d " '" | sort -u)
[ -n "$offered" ] || fail "no option found in the bash completion"
for option in $documented $offered; do
    grep -qE -- "(^|[ ,])$option([=, ]|$)" <<<"$help_text" || fail "$option is not an option of the scanner"
done

# --- bash completion, found where bash-completion looks for it
if [ -f /usr/share/bash-completion/bash_completion ]; then
    got=$(XDG_DATA_DIRS=$usr/share bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        __load_completion hollowmere-scan || exit 3
        func=$(complete -p hollowmere-scan | sed -n "s/.*-F \([^ ]*\).*/\1/p")
        COMP_WORDS=(hollowmere-scan "$1"); COMP_CWORD=1; COMP_LINE="hollowmere-scan $1"; COMP_POINT=${#COMP_LINE}
        compopt() { :; }
        "$func" hollowmere-scan "$1" hollowmere-scan
        printf "%s\n" "${COMPREPLY[@]}"' _ --zero-)
    check "bash completes --zero- to --zero-byte= (got: $got)" test "$got" = "--zero-byte="
else
    fail "bash-completion is not installed"
fi

# --- the installed desktop program, started through bin/ (offscreen)
# The probe is copied beside the stage, where the other user below can read it
# wherever the build tree is.
cp -r "$plugins" "$work/plugins" && chmod -R a+rX "$work/plugins"
plugins=$work/plugins
probe_run() { # [user...] -> report on stdout
    env QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=hmstartupprobe \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
        timeout 60 "$@" "$usr/bin/hollowmere" 2>"$work/probe.err"
}
mkdir -p "$work/config" "$work/runtime" "$work/home" && chmod 777 "$work/config" "$work/home" && chmod 700 "$work/runtime"
expect() { grep -qx "$1" <<<"$report" || fail "$2 (report: $(tr '\n' ' ' <<<"$report"))"; }

# A program folder that can't be written: the samples are made in the user's
# data folder instead, without a word, and start-up goes on.
rmdir "$prog/Samples/This one is empty 2"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$work/runtime"
    as_other=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    chmod a-w "$prog/Samples"
    as_other=()
fi
report=$(probe_run "${as_other[@]}")
chmod u+w "$prog/Samples"
expect "sample-1=folder" "sample 1 seen from an unwritable folder"
expect "sample-2=missing" "sample 2 created in an unwritable folder"
expect "data-sample-1=folder" "sample 1 not made in the user's data folder"
expect "data-sample-2=folder" "sample 2 not made in the user's data folder"
expect "messages=0" "start-up in an unwritable folder showed a message"
expect "program-folder=$(readlink -f "$prog")" "program folder from an unwritable run"
[ "$(id -u)" -eq 0 ] && chown "$(id -u)" "$work/runtime"

# A writable one: everything is found, and the missing sample is made again.
rm -rf "$work/config"/*
report=$(probe_run)
echo "$report"
expect "program-folder=$(readlink -f "$prog")" "program folder is the real one behind bin/hollowmere"
expect "desktop-file-name=$app_id" "desktop file name"
expect "splash=480x280" "splash picture"
expect "skin=set" "skin"
expect "cursor=32x32" "hand cursor"
expect "sample-1=folder" "sample 1"
expect "sample-2=folder" "sample 2 made again"
expect "messages=0" "start-up showed a message"
[ -s "$work/probe.err" ] && sed 's/^/program: /' "$work/probe.err" | head -20

if [ $failures -ne 0 ]; then
    echo "$failures checks failed"
    exit 1
fi
echo "installed tree: every check passed"
