#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   scripts/test.sh             plain build in build/
#   scripts/test.sh --sanitize  AddressSanitizer and UBSan build in build-asan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

preset=plain
if [ "${1:-}" = "--sanitize" ]; then
    preset=sanitize
fi
"$root/scripts/build.sh" "$preset"
# The test preset sets the sanitizers' options (CMakePresets.json).
cd "$root"
ctest --preset "$preset" -j "$(nproc)" </dev/null
