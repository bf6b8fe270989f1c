#!/usr/bin/env bash
# Builds Qt for Windows (x86_64-w64-mingw32, static) from Debian's own qt6-base
# source package, into a cache outside any build folder, and prints the install
# prefix as its last line of output:
#   scripts/build-qt-windows.sh            build when missing, print the prefix
#   scripts/build-qt-windows.sh --prefix   print the prefix it would use, build nothing
#
# The cache is keyed by this script's content, the Debian version of the
# host's Qt (the host tools, moc, rcc and uic, come from qt6-base-dev-tools and
# must match the library) and the cross compiler's, so a second run costs
# nothing and a change here builds afresh. The toolchain Qt is built with is
# written here too, into the prefix, where Qt's own qt.toolchain.cmake finds it:
# the project's toolchain file can change without a rebuild of Qt. Only the
# modules the program needs: Core, Gui, Widgets, Test, the windows and
# offscreen platform plugins and the Windows styles.
#
# The source is fetched with `apt-get source` through a private apt
# configuration (its own source list, lists and cache under the work folder)
# that adds a deb-src line for the Debian archive this machine already uses;
# the machine's own apt sources are never changed. Its files are checked
# against the checksums in the .dsc, and Debian's patches are applied.
#
# Needs: dpkg-dev, cmake, ninja-build, perl, qt6-base-dev, qt6-base-dev-tools,
# g++-mingw-w64-x86-64-posix (scripts/hollowmere installs them).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self="$here/scripts/build-qt-windows.sh"
triplet=x86_64-w64-mingw32

host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
if [ -z "$host_version" ]; then
    echo "build-qt-windows: qt6-base-dev is not installed (its tools build Qt for Windows)" >&2
    exit 1
fi
upstream="${host_version%%+*}"              # 6.4.2+dfsg-10 -> 6.4.2
compiler_version="$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null || true)"
key="$( { cat "$self"; echo "$host_version $compiler_version"; } | sha256sum | cut -c1-12)"
cache_root="${HOLLOWMERE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hollowmere}"
prefix="$cache_root/qt-$upstream-$triplet-$key"

if [ "${1:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache_root"
# Two builds at once (two work trees) would fight over the same folders: the
# second waits and then finds the first one's result.
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"
log="$work/build.log"
start=$SECONDS
say() { echo "build-qt-windows: $*" >&2; }
say "building Qt $host_version for Windows into $prefix (log: $log); this takes about half an hour"

# --- 1. Fetch the source through a private apt configuration ------------------
# The archives are the ones this machine installs Debian's packages from (its
# release, its updates and security suites), main component only. apt checks
# the archive's signature on the source index, which holds the .dsc's checksum.
. /etc/os-release
apt="$work/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
signed_by=""
[ -f /usr/share/keyrings/debian-archive-keyring.gpg ] && signed_by="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
apt-get indextargets 'Created-By: Packages' 'Origin: Debian' 'Component: main' \
        --format '$(CODENAME) $(REPO_URI) $(RELEASE)' |
    awk -v release="$VERSION_CODENAME" -v signed="$signed_by" \
        '($1 == release || index($1, release "-") == 1) && !seen[$2 " " $3]++ { print "deb-src " signed $2 " " $3 " main" }' \
        >"$apt/sources.list"
if [ ! -s "$apt/sources.list" ]; then
    say "no Debian archive for $VERSION_CODENAME in this machine's apt sources"
    exit 1
fi
apt_private=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
             -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root"
             -o "Debug::NoLocking=1")
(
    cd "$work"
    apt-get "${apt_private[@]}" -qq update
    apt-get "${apt_private[@]}" -qq --download-only source "qt6-base=$host_version"
) >>"$log" 2>&1 || { say "fetching the source failed; see $log"; tail -n 20 "$log" >&2; exit 1; }

dsc="$(ls "$work"/qt6-base_*.dsc)"
# Every file the .dsc names must be there with the checksum it gives.
(
    cd "$work"
    awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' "$dsc" >sha256.list
    [ -s sha256.list ] || { echo "no Checksums-Sha256 in $dsc"; exit 1; }
    sha256sum --strict -c sha256.list
) >>"$log" 2>&1 || { say "the source does not match the checksums in its .dsc; see $log"; exit 1; }

# Unpacking a 3.0 (quilt) package applies Debian's patches in their order.
src="$work/qtbase"
dpkg-source -x "$dsc" "$src" >>"$log" 2>&1 || { say "unpacking failed; see $log"; exit 1; }
say "source fetched, checked and patched ($((SECONDS - start)) s)"

# --- 2. Configure and build ---------------------------------------------------
# A static Qt of Core, Gui, Widgets and Test with its bundled third-party code
# (zlib, pcre2, harfbuzz, freetype, libpng): the programs are single .exe files
# that need no Qt DLL. Notes on the choices:
# - tabletevent off: the +dfsg tarball drops src/3rdparty/wintab, which the
#   windows plugin's tablet support includes.
# - direct2d stays on (Gui's DirectWrite font database, which the windows plugin
#   uses, is built only with it); direct2d1_1 off skips the separate direct2d
#   platform plugin, which the program doesn't use.
# - pkg-config off, so nothing of the host's libraries is found.
# - The host tools (moc, rcc, uic, ...) are Debian's own, from QT_HOST_PATH.
build="$work/build"
mkdir -p "$prefix"
toolchain="$prefix/mingw-w64-toolchain.cmake"
cat >"$toolchain" <<TOOLCHAIN
# The toolchain Qt for Windows was built with (Debian's mingw-w64, posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
configure=(
    cmake -S "$src" -B "$build" -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DBUILD_SHARED_LIBS=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON
    -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF
    -DFEATURE_style_windows=ON -DFEATURE_style_windowsvista=ON -DFEATURE_style_fusion=ON
    -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_androiddeployqt=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_textmarkdownreader=OFF -DFEATURE_system_libb2=OFF
)
"${configure[@]}" >>"$log" 2>&1 || { say "configuring Qt failed; see $log"; tail -n 30 "$log" >&2; exit 1; }
say "configured ($((SECONDS - start)) s); building with $(nproc) jobs"

# Peak memory of the biggest single job, for the README's figures, where GNU
# time is there to tell it.
measure=()
[ -x /usr/bin/time ] && measure=(/usr/bin/time -f 'peak resident size of one job: %M KiB' -o "$work/time.txt")
"${measure[@]}" cmake --build "$build" -j"$(nproc)" >>"$log" 2>&1 ||
    { say "building Qt failed; see $log"; tail -n 30 "$log" >&2; exit 1; }
cmake --install "$build" >>"$log" 2>&1 || { say "installing Qt failed; see $log"; exit 1; }

# The exact source this Qt was built from goes with it: the LGPL asks that it
# be offered with the programs linked against it.
mkdir -p "$prefix/source"
cp "$dsc" "$work"/qt6-base_*.tar.* "$prefix/source/"
cp "$self" "$prefix/source/"
{
    echo "Qt $host_version (Debian's qt6-base source package, with its patches) for $triplet"
    echo "built by scripts/build-qt-windows.sh in $((SECONDS - start)) s on $(nproc) cores"
    cat "$work/time.txt" 2>/dev/null || true
    echo "build folder: $(du -sh "$build" | cut -f1), install: $(du -sh "$prefix" | cut -f1)"
} >"$prefix/build-info.txt"
cat "$prefix/build-info.txt" >&2
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
