#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing (unicode-data: the Unicode character database that the tests check
# the upper-case table against). Runs without standard input; uses sudo when
# not root.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libtinyxml-dev zlib1g-dev libgtest-dev googletest openssl coreutils
          unicode-data)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
