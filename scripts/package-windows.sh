#!/usr/bin/env bash
# Builds the two Windows x86-64 programs with mingw-w64 and packs them:
#   scripts/package-windows.sh [ZIP]   (default: build-windows/gamedata_converter-windows-x86_64.zip)
# The programs are linked statically and need no DLL beyond Windows' own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
zip_path=${1:-$root/build-windows/gamedata_converter-windows-x86_64.zip}
case "$zip_path" in /*) ;; *) zip_path="$PWD/$zip_path" ;; esac

bash scripts/windows-deps.sh </dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target gamedata_converter gamedata_converter_fast

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for program in gamedata_converter gamedata_converter_fast; do
    x86_64-w64-mingw32-strip -o "$stage/$program.exe" "build-windows/$program.exe"
done
mkdir -p "$(dirname "$zip_path")"
rm -f "$zip_path"
(cd "$stage" && zip -q -X "$zip_path" gamedata_converter.exe gamedata_converter_fast.exe)
echo "$zip_path"
