#!/usr/bin/env bash
# Builds the Windows installer from a cross build and tries it under Wine, in
# a Wine prefix of its own: a silent install, the installed program starting,
# a silent uninstall that leaves nothing behind but the user's settings.
#   check_windows_installer.sh REPO BUILD_DIR VERSION FONT_DIR
set -uo pipefail
repo=$1 build=$2 version=$3 fonts=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/hm-setup.XXXXXX")
prefix=$build/wine-prefix-installer
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver() { "$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)" "$@"; }
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

setup=$("$repo/packaging/windows/make_installer.sh" "$build" "$work/out" | tail -n 1) || { echo "FAIL: make_installer.sh"; exit 1; }
check "installer named by version" test "$(basename "$setup")" = "hollowmere-setup-$version.exe"
check "Qt source beside the installer" compgen -G "$work/out/qt-source/qt6-base_*.dsc" >/dev/null

# A prefix made once for this test, and anew when a run that broke off left
# the program installed in it.
c=$prefix/drive_c
[ -e "$c/Program Files/Hollowmere" ] && rm -rf "$prefix"
[ -f "$prefix/.ready" ] || { "$wine" wineboot --init >/dev/null 2>&1 && wineserver -w && touch "$prefix/.ready"; }
snapshot() {
    # Wine's own bookkeeping changes with every start; everything else counts.
    (cd "$c" && find . \( -path ./windows -o -path './users/*/Temp' -o -path './users/*/AppData/Local/Temp' \) -prune -o -print) |
        LC_ALL=C sort
}
snapshot >"$work/before"
reg() { "$wine" reg "$@" 2>/dev/null | tr -d '\r'; }
settings='HKCU\Software\VB and VBA Program Settings\Quillfern\Hollowmere'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hollowmere'
menu_keys=('HKCU\Software\Classes\Directory\shell\Hollowmere' 'HKCU\Software\Classes\Directory\Background\shell\Hollowmere')

# --- a silent install
"$wine" "$setup" /S
wineserver -w
dir="$c/Program Files/Hollowmere"
for f in hollowmere.exe hollowmere-scan.exe Uninstall.exe HAND-M.CUR x/o.cjs Splash/hollowmere.png \
         doc/index.html doc/COPYING.txt doc/THIRD-PARTY.txt doc/LGPL-3.txt "source/hollowmere-$version-source.tar.xz"; do
    check "installed $f" test -s "$dir/$f"
done
for n in 1 2; do check "sample folder $n" test -d "$dir/Samples/This one is empty $n"; done
check "Start-menu entry" test -f "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Hollowmere.lnk"
grep -q 'UninstallString.*Uninstall.exe' <<<"$(reg query "$uninstall_key")" || fail "no uninstaller under Add/Remove Programs"
grep -q "DisplayVersion.*$version" <<<"$(reg query "$uninstall_key")" || fail "Add/Remove Programs lacks the version"
# Explorer's "Find empty folders with Hollowmere", on a folder (%1) and on a folder's background (%V).
for key in "${menu_keys[@]}"; do
    grep -q 'REG_SZ *Find empty folders with Hollowmere$' <<<"$(reg query "$key")" || fail "no Explorer entry at $key"
    grep -qiE 'REG_SZ *"C:\\Program Files\\Hollowmere\\hollowmere\.exe" "%(1|V)"$' <<<"$(reg query "$key\\command")" ||
        fail "the Explorer entry at $key doesn't start the program with the folder: $(reg query "$key\\command")"
done
grep -qx "hollowmere-$version/scripts/build-qt-windows.sh" <<<"$(tar -tJf "$dir/source/hollowmere-$version-source.tar.xz")" ||
    fail "the source archive lacks the Qt build script"
# GUI subsystem: byte 0x5C of the PE optional header says 2 (windows), not 3 (console).
pe=$(od -An -tu4 -j60 -N4 "$dir/hollowmere.exe" | tr -d ' ')
subsystem=$(od -An -tu2 -j$((pe + 24 + 68)) -N2 "$dir/hollowmere.exe" | tr -d ' ')
check "hollowmere.exe is a GUI program (subsystem $subsystem)" test "$subsystem" = 2

# --- the installed programs start
check "installed scanner runs" test "$("$wine" "$dir/hollowmere-scan.exe" --version 2>/dev/null | tr -d '\r')" = "hollowmere-scan $version"
# Start-up makes a missing sample folder: once it is there again, the program
# has come up through its start-up sequence.
rmdir "$dir/Samples/This one is empty 2"
WINEQT_QPA_FONTDIR=$fonts "$wine" "$dir/hollowmere.exe" -platform offscreen >"$work/program.log" 2>&1 &
for _ in $(seq 1 600); do
    [ -d "$dir/Samples/This one is empty 2" ] && break
    sleep 0.1
done
check "the installed program starts (it made its sample folder)" test -d "$dir/Samples/This one is empty 2"
wineserver -k
wait

# --- the user's settings, then a silent uninstall
reg add "$settings" /v Check1 /d 0 /f >/dev/null
"$wine" "$dir/Uninstall.exe" /S
wineserver -w
check "program folder gone" test ! -e "$dir"
check "Start-menu entry gone" test ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Hollowmere.lnk"
reg query "$uninstall_key" >/dev/null 2>&1 && fail "Add/Remove Programs entry left behind"
for key in "${menu_keys[@]}"; do
    reg query "$key" >/dev/null 2>&1 && fail "Explorer entry left behind at $key"
done
grep -q 'Check1' <<<"$(reg query "$settings")" || fail "the user's settings went with the program"
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || { cat "$work/left"; fail "uninstall left files behind"; }
reg delete "$settings" /f >/dev/null

if [ $failures -ne 0 ]; then
    echo "$failures checks failed"
    exit 1
fi
echo "installer $(basename "$setup"): every check passed"
