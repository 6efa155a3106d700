#!/usr/bin/env bash
# Installs what is missing, builds, and converts one file:
#   scripts/convert.sh [-sort] [FILE]
# Without FILE it converts a copy of the example shipped in examples/ inside a
# temporary folder and prints the result.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" plain >/dev/null

if [ $# -gt 0 ]; then
    "$root/build/gamedata_converter" "$@" </dev/null
    echo
    exit 0
fi

work=$(mktemp -d)
cp "$root/examples/example.oid" "$work/"
(cd "$work" && "$root/build/gamedata_converter" example.oid </dev/null)
echo
echo "--- $work/example.oid.txt ---"
cat "$work/example.oid.txt"
