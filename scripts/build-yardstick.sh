#!/usr/bin/env bash
# Builds the two programs of an earlier revision of this repository, the
# yardstick that bench_blob_set measures the current programs against:
#   scripts/build-yardstick.sh [REV] [DIR]    (default: fb16d6a build-yardstick/)
# The revision's tree is taken from this repository's own history into
# DIR/src (git archive), configured by its own CMakeLists.txt into
# DIR/build as an optimised build without tests (Release, as the bench
# preset builds the current programs), and only its two programs are built.
# The options are given to CMake directly: a revision as old as fb16d6a has
# presets for its Windows build alone. A build that
# exists for the same revision is reused. Prints the path of the
# yardstick's gamedata_converter_fast on standard output; everything else
# goes to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-fb16d6a}
dir=${2:-$root/build-yardstick}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

commit=$(git -C "$root" rev-parse --verify --quiet "$rev^{commit}") || {
    echo "build-yardstick: $rev is no revision of $root" >&2
    exit 1
}

# The tree is unpacked once per revision; a folder that holds another
# revision's tree, or one cut short, is unpacked anew.
stamp="$dir/src/.yardstick-revision"
if [ "$(cat "$stamp" 2>/dev/null)" != "$commit" ]; then
    echo "build-yardstick: unpacking $rev ($commit) into $dir/src" >&2
    rm -rf "$dir/src" "$dir/build"
    mkdir -p "$dir/src"
    git -C "$root" archive --format=tar "$commit" | tar -x -C "$dir/src"
    echo "$commit" >"$stamp"
fi

# Configured once; the build tool then rebuilds only what is missing.
if [ ! -f "$dir/build/CMakeCache.txt" ]; then
    echo "build-yardstick: configuring $dir/build" >&2
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$dir/src" -B "$dir/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DGC_BUILD_TESTS=OFF -DGC_BUILD_BENCH=OFF -DGC_FUZZ=OFF -DGC_SANITIZE=OFF >&2
fi
cmake --build "$dir/build" --target gamedata_converter gamedata_converter_fast -j 4 >&2

program="$dir/build/gamedata_converter_fast"
if [ ! -x "$program" ]; then
    echo "build-yardstick: the build made no $program" >&2
    exit 1
fi
echo "$program"
