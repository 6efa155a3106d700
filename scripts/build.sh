#!/usr/bin/env bash
# Configures and builds one of the configurations of CMakePresets.json:
#   scripts/build.sh [PRESET] [cmake options...]    (default: plain, in build/)
# PRESET is plain (build/), sanitize (build-asan/), fuzz (build-fuzz/),
# bench (build-bench/) or windows (build-windows/); the options (-DNAME=VALUE)
# are added to the preset's.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-plain}
shift || true
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
