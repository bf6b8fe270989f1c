#!/usr/bin/env bash
# Builds the Windows installer from a cross build (HOLLOWMERE_BUILD_GUI=ON):
#   make_installer.sh BUILD_DIR OUT_DIR
# Installs the build into a stage, adds the program's complete source, and
# makes OUT_DIR/hollowmere-setup-VERSION.exe with NSIS (makensis). The exact
# source of the Qt linked into the programs goes beside it, in
# OUT_DIR/qt-source, as the LGPL asks.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
qt_dir=$(cache_value Qt6_DIR)
[ -n "$version" ] && [ -n "$qt_dir" ] || { echo "make_installer: $build is no Windows build with Qt" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hm-installer.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage

cmake --install "$build" --prefix "$stage" --strip >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
[ -f "$stage/hollowmere.exe" ] || { echo "make_installer: the install holds no hollowmere.exe" >&2; exit 1; }

# The complete source: every file git tracks, as it stands in the work tree
# (or, outside a git checkout, the tree without build folders).
mkdir -p "$stage/source"
archive=$stage/source/hollowmere-$version-source.tar.xz
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$repo" && git ls-files -z | tar --null -T - --sort=name --transform "s,^,hollowmere-$version/," -cJf "$archive")
else
    (cd "$repo" && tar --exclude='./build*' --exclude=./bench/out --sort=name \
        --transform "s,^\.,hollowmere-$version," -cJf "$archive" .)
fi

# The uninstaller removes exactly these files, then each folder (deepest
# first) where it is empty.
nsis_path() { local p=${1#./}; p=${p//\$/\$\$}; echo "\$INSTDIR\\${p//\//\\}"; }
{
    (cd "$stage" && find . -type f | LC_ALL=C sort) | while IFS= read -r f; do echo "  Delete \"$(nsis_path "$f")\""; done
    (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while IFS= read -r d; do echo "  RMDir \"$(nsis_path "$d")\""; done
} >"$work/files.nsh"

size_kb=$(du -sk "$stage" | cut -f1)
setup=$out/hollowmere-setup-$version.exe
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DFILES="$work/files.nsh" -DOUTFILE="$setup" \
    -DICON="$repo/resources/hollowmere.ico" -DSIZE_KB="$size_kb" "$repo/packaging/windows/hollowmere.nsi" >"$work/nsis.log" ||
    { cat "$work/nsis.log" >&2; exit 1; }

qt_source=$(cd "$qt_dir/../../.." && pwd)/source
if [ -d "$qt_source" ]; then
    rm -rf "$out/qt-source"
    mkdir -p "$out/qt-source"
    cp "$qt_source"/* "$out/qt-source/"
else
    echo "make_installer: warning: no Qt source in $qt_source to put beside the installer" >&2
fi
echo "$setup"
