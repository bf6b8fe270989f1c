#!/usr/bin/env bash
# Builds the Debian package from this build and checks what it holds, its
# control fields and what lintian says of it.
#   check_package.sh BUILD_DIR APP_ID VERSION
set -uo pipefail

build=$1 app_id=$2 version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/hm-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
arch=$(dpkg --print-architecture)
deb=$work/hollowmere_${version}_$arch.deb
[ -f "$deb" ] || { ls "$work"; echo "FAIL: no $deb"; exit 1; }

contents=$(dpkg-deb --contents "$deb")
has() { grep -qE " \./usr/$1( -> .*)?\$" <<<"$contents" || fail "package lacks /usr/$1"; }
has bin/hollowmere-scan
grep -qE ' \./usr/bin/hollowmere -> \.\./lib/hollowmere/hollowmere$' <<<"$contents" ||
    fail "bin/hollowmere is not a relative link to the program"
for f in lib/hollowmere/hollowmere lib/hollowmere/HAND-M.CUR lib/hollowmere/x/o.cjs lib/hollowmere/Splash/hollowmere.png \
         "lib/hollowmere/Samples/This one is empty 1/" "lib/hollowmere/Samples/This one is empty 2/" \
         "share/applications/$app_id.desktop" "share/applications/zz-$app_id-folder.desktop" \
         "share/metainfo/$app_id.metainfo.xml" \
         "share/icons/hicolor/64x64/apps/$app_id.png" "share/icons/hicolor/256x256/apps/$app_id.png" \
         share/man/man1/hollowmere.1.gz share/man/man1/hollowmere-scan.1.gz \
         share/bash-completion/completions/hollowmere-scan share/zsh/vendor-completions/_hollowmere-scan \
         share/fish/vendor_completions.d/hollowmere-scan.fish \
         share/doc/hollowmere/index.html share/doc/hollowmere/main-window.png share/doc/hollowmere/copyright \
         share/doc/hollowmere/changelog.gz; do
    has "$f"
done
grep -vE ' \./usr/' <<<"$contents" | grep -vE ' \./$' && fail "package holds files outside /usr"
grep -E '^[^ ]+ [^0]' <<<"$contents" | grep -v 'root/root' && fail "files not owned by root"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = hollowmere ] || fail "Package field"
[ "$(field Version)" = "$version" ] || fail "Version field"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture field"
grep -qE '^.+ <[^@ ]+@[^@ ]+>$' <<<"$(field Maintainer)" || fail "Maintainer is not a contact: $(field Maintainer)"
depends=$(field Depends)
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libqt6network6 libstdc\\+\\+6; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ -n "$(field Description | sed -n 2p)" ] || fail "no long description"

if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian found errors or warnings"
    cat "$work/lintian.txt"
else
    fail "lintian is not installed"
fi

# Installed beside a file manager, Hollowmere is offered for folders and never
# becomes their default: neither where the desktop names the file manager nor
# where it names none (then the first entry offering folders, by name, wins).
# The package names no default of its own.
grep -qE 'mimeapps\.list|defaults\.list' <<<"$contents" && fail "package sets default applications"
if command -v xdg-mime >/dev/null && command -v gio >/dev/null && command -v update-desktop-database >/dev/null; then
    dpkg-deb -x "$deb" "$work/root"
    for fm in org.gnome.Nautilus thunar pcmanfm pcmanfm-qt org.kde.dolphin nemo caja-folder-handler xfe; do
        desktop=$work/desktop-$fm
        mkdir -p "$desktop/share/applications" "$desktop/bin" "$desktop/home"
        printf '#!/bin/sh\n' >"$desktop/bin/$fm" && chmod +x "$desktop/bin/$fm"
        printf '[Desktop Entry]\nType=Application\nName=Files\nExec=%s %%U\nMimeType=inode/directory;\n' "$fm" \
            >"$desktop/share/applications/$fm.desktop"
        cp "$work"/root/usr/share/applications/*.desktop "$desktop/share/applications/"
        update-desktop-database "$desktop/share/applications"
        as_user() {
            env -i HOME="$desktop/home" XDG_DATA_HOME="$desktop/home/.local/share" XDG_CONFIG_HOME="$desktop/home/.config" \
                XDG_CONFIG_DIRS="$desktop/etc" XDG_DATA_DIRS="$desktop/share" \
                PATH="$desktop/bin:$work/root/usr/bin:/usr/bin:/bin" "$@"
        }
        default=$(as_user xdg-mime query default inode/directory)
        [ "$default" = "$fm.desktop" ] || fail "beside $fm, xdg-mime names '$default' the default for folders"
        gio=$(as_user gio mime inode/directory)
        gio_default=$(sed -n 's/^Default application for .*: //p' <<<"$gio")
        [ "$gio_default" = "$fm.desktop" ] || fail "beside $fm, GIO names '$gio_default' the default for folders"
        grep -qx "	zz-$app_id-folder.desktop" <<<"$gio" || fail "beside $fm, Hollowmere is not offered for folders"
    done
else
    fail "xdg-mime (xdg-utils), gio (libglib2.0-bin) or update-desktop-database is not installed"
fi

if [ $failures -ne 0 ]; then
    echo "$failures checks failed"
    exit 1
fi
echo "package $(basename "$deb"): every check passed"
