#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UBSan; the fuzz
# preset) in build-fuzz/ and fuzzes each for a bounded time.
#
#   scripts/fuzz.sh [-t SECONDS] [-j PARALLEL] [--seeds] [HARNESS...]
#
#   -t SECONDS   time per harness (default 20: the short run of CI)
#   -j PARALLEL  harnesses fuzzed at once (default 4, at most the cores)
#   -k           keep going after a fault (libFuzzer's fork mode), collecting
#                every faulty input instead of stopping at the first
#   --seeds      rewrite fuzz/corpus/ with the seed generator first
#   HARNESS      names such as "base64" (default: every fuzz/*_fuzzer.cpp)
#
# GC_FUZZ_BUILD_DIR moves build-fuzz/ elsewhere (to run a long session while
# another build goes on). Each harness starts from its seeds (fuzz/corpus/<name>) and regression
# inputs (fuzz/regressions/<name>); what it learns is kept in
# build-fuzz/corpus/<name>. A crash, a sanitizer report, a hang (-timeout), an
# allocation above -malloc_limit_mb or memory above -rss_limit_mb fails the
# run; the input is left in build-fuzz/artifacts/<name>/ and belongs in
# fuzz/regressions/<name>/ once the fault is fixed. Logs: build-fuzz/logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=20
parallel=4
seeds=0
keep_going=0
harnesses=()
while [ $# -gt 0 ]; do
    case "$1" in
    -t) seconds=$2; shift 2 ;;
    -j) parallel=$2; shift 2 ;;
    -k) keep_going=1; shift ;;
    --seeds) seeds=1; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) harnesses+=("$1"); shift ;;
    esac
done
cores=$(nproc)
[ "$parallel" -gt "$cores" ] && parallel=$cores
[ "$parallel" -lt 1 ] && parallel=1

# clang and its libFuzzer runtime come from Debian's packages.
"$root/scripts/install-deps.sh"
"$root/scripts/install-missing.sh" clang libclang-rt-14-dev

# The fuzz preset of CMakePresets.json, in its own folder or in
# GC_FUZZ_BUILD_DIR.
build=${GC_FUZZ_BUILD_DIR:-$root/build-fuzz}
mkdir -p "$build"
if ! { cmake --preset fuzz -B "$build" &&
       cmake --build "$build" -j "$cores"; } >"$build/build.log" 2>&1; then
    tail -40 "$build/build.log"
    echo "fuzz build failed (log $build/build.log)" >&2
    exit 1
fi

if [ "$seeds" -eq 1 ]; then
    rm -rf "$root/fuzz/corpus"
    "$build/gc_fuzz_seeds" "$root/fuzz/corpus"
fi

if [ ${#harnesses[@]} -eq 0 ]; then
    for source in fuzz/*_fuzzer.cpp; do
        name=$(basename "$source" _fuzzer.cpp)
        harnesses+=("$name")
    done
fi

# Harnesses that go through files work in a scratch folder under TMPDIR:
# keep it in memory where the system offers that.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one harness; its exit code is libFuzzer's.
fuzz_one() {
    local name=$1
    local work="$build/corpus/$name" artifacts="$build/artifacts/$name/" log="$build/logs/$name.log"
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts" "$build/logs"
    local inputs=("$work" "$root/fuzz/corpus/$name")
    [ -d "$root/fuzz/regressions/$name" ] && inputs+=("$root/fuzz/regressions/$name")
    local options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=256
                   -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts")
    [ -f "$root/fuzz/dict/$name.dict" ] && options+=(-dict="$root/fuzz/dict/$name.dict")
    [ "$keep_going" -eq 1 ] && options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    local status=0
    "$build/${name}_fuzzer" "${options[@]}" "${inputs[@]}" >"$log" 2>&1 || status=1
    local faults
    # Slow units are only noted: a busy machine makes them too.
    faults=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
             -o -name 'oom-*' \) | wc -l)
    if [ "$status" -eq 0 ] && [ "$faults" -eq 0 ]; then
        echo "$name: $(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#') runs," \
             "$(grep -oE 'cov: [0-9]+' "$log" | tail -1), no fault"
        return 0
    fi
    echo "$name: FAULT (log $log, inputs in $artifacts)"
    grep -E 'ERROR|SUMMARY|runtime error|property broken|Test unit written' "$log" | head -8 | sed 's/^/  /'
    return 1
}

echo "Fuzzing ${#harnesses[@]} harnesses for ${seconds} s each, ${parallel} at once"
failed=0
running=0
pids=()
for name in "${harnesses[@]}"; do
    [ -x "$build/${name}_fuzzer" ] || { echo "no harness $name" >&2; exit 2; }
    fuzz_one "$name" &
    pids+=($!)
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
[ "$failed" -eq 0 ] && echo "fuzzing: ${#harnesses[@]} passed, 0 failed" || echo "fuzzing found faults"
exit "$failed"
