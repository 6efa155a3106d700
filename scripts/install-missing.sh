#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not
# installed yet, and does nothing when every one is:
#   scripts/install-missing.sh PACKAGE...
# Runs without standard input; uses sudo when not root; waits for another
# apt-get that holds the package database.
set -euo pipefail

missing=()
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 -qq update </dev/null
$sudo apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends install "${missing[@]}" </dev/null
