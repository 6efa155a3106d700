#!/usr/bin/env bash
# Installs what the Windows cross build and its tests need, only when it is
# missing, and unpacks Debian's TinyXML source (with Debian's patches applied)
# into a build folder:
#   scripts/windows-deps.sh [SOURCE_DIR]     (default: build-windows-src/)
# SOURCE_DIR/tinyxml then holds the patched sources; it is never committed.
# Runs without standard input; uses sudo when not root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source_dir=${1:-$root/build-windows-src}

# wine64 alone runs 64-bit programs; the "wine" package adds the launchers.
# locales brings the sources of the locales that pick wine's code pages.
"$root/scripts/install-deps.sh"
"$root/scripts/install-missing.sh" g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64 \
    wine64 wine googletest dpkg-dev zip locales

# The patched TinyXML source comes from Debian's source package, so its
# version and fixes match the libtinyxml-dev of the native build.
if [ -f "$source_dir/tinyxml/tinyxml.cpp" ]; then
    exit 0
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Source packages need deb-src entries; add them beside the binary ones.
has_deb_src() {
    grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
        /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! has_deb_src; then
    echo "Enabling Debian source packages"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/gc-deb-src.sources >/dev/null
    else
        grep -hE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list |
            sed -E 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/' |
            $sudo tee /etc/apt/sources.list.d/gc-deb-src.list >/dev/null
    fi
fi
$sudo apt-get -o DPkg::Lock::Timeout=600 -qq update </dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get -q -o APT::Sandbox::User=root source tinyxml </dev/null >/dev/null)
unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'tinyxml-*' | head -n 1)
if [ -z "$unpacked" ] || [ ! -f "$unpacked/tinyxml.cpp" ]; then
    echo "windows-deps: the TinyXML source package did not unpack" >&2
    exit 1
fi
mkdir -p "$source_dir"
rm -rf "$source_dir/tinyxml"
mv "$unpacked" "$source_dir/tinyxml"
echo "TinyXML source in $source_dir/tinyxml"
