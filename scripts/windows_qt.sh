#!/usr/bin/env bash
# Qt for 64-bit Windows, built once from Debian's own qt6-base source with MinGW-w64 and kept
# in a cache outside the checkout. Debian ships no Qt for MinGW; its source cross-builds.
#
#   bash scripts/windows_qt.sh        # builds it when missing; prints its prefix last
#
# The install is static (the program is then one file with no DLLs beside it) and leaves out
# what the program does not use. Its folder is named by the Qt version and a digest of the
# options, so a change of options builds a new one beside the old. The first run on a machine
# takes about half an hour on two cores; later runs only print the prefix.
#
# CORVANE_CACHE_DIR (default: $XDG_CACHE_HOME/corvane, else ~/.cache/corvane) is where the
# source, the build and the install go. The source needs a deb-src entry for bookworm; as
# root the script adds one (/etc/apt/sources.list.d/corvane-deb-src.sources).
set -euo pipefail

cache=${CORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}
jobs=${CORVANE_JOBS:-2}
triple=x86_64-w64-mingw32

# The options: static release, the host's own Qt tools (moc, rcc, uic, the same 6.4.2 as the
# native build), and everything the window does not need switched off. Debian's source has no
# tablet header, hence -no-feature-tabletevent. The cross compiler comes from a CMake
# toolchain file (below): the posix flavour of MinGW-w64, as for the project's own programs.
options=(
    -xplatform win32-g++ -qt-host-path /usr
    -static -release -optimize-size -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-feature-sql -no-feature-network -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-vulkan -no-feature-tabletevent
)
toolchain="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)"

version=$(dpkg-query -W -f='${Version}' "qt6-base-dev:$(dpkg --print-architecture)" 2>/dev/null || true)
[ -n "$version" ] || { echo "windows_qt.sh: qt6-base-dev is not installed" >&2; exit 1; }
upstream=${version%%-*}
upstream=${upstream#*:}
upstream=${upstream%%+*}
digest=$(printf '%s\n' "$version" "${options[@]}" "$toolchain" | sha256sum | cut -c1-12)
prefix=$cache/qt-$upstream-$triple-static-$digest

if [ -e "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/qt-build.lock"
flock 9
if [ -e "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# Debian's source of the same version as the installed host Qt.
work=$cache/qt-work-$digest
source_dir=
[ -d "$work" ] && source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
if [ -z "$source_dir" ]; then
    if ! apt-get source --print-uris "qt6-base=$version" 2>/dev/null | grep -q "\.dsc"; then
        if [ ! -e /etc/apt/sources.list.d/corvane-deb-src.sources ]; then
            echo "Adding a deb-src entry for bookworm"
            printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
                "Suites: bookworm bookworm-updates" "Components: main" \
                "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
                "${sudo[@]}" tee /etc/apt/sources.list.d/corvane-deb-src.sources >/dev/null
        fi
        "${sudo[@]}" apt-get update
    fi
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get source "qt6-base=$version")
    source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
fi

build=$work/build
rm -rf "$build" "$prefix" "$cache"/qt-work-*/build
mkdir -p "$build"
echo "Building Qt $upstream for Windows into $prefix (about half an hour)"
(
    cd "$build"
    printf '%s\n' "$toolchain" >toolchain.cmake
    "$source_dir/configure" -prefix "$prefix" "${options[@]}" -- \
        -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"
    cmake --build . --parallel "$jobs"
    cmake --install .
) >"$work/build.log" 2>&1 || {
    echo "windows_qt.sh: the Qt build failed; the last lines of $work/build.log:" >&2
    tail -n 40 "$work/build.log" >&2
    exit 1
}
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
