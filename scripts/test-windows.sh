#!/usr/bin/env bash
# Builds the Windows programs and their tests with mingw-w64 (build-windows/),
# checks that the programs import only DLLs that come with Windows and carry
# a manifest that declares them long-path aware, and runs the whole suite
# against them under wine:
#   - the unit test programs (gc_*_tests.exe), cross-built, under wine;
#   - the end-to-end tests, built for Linux (build/), starting the Windows
#     programs under wine, twice: under the ANSI code page 1252 (Western) and
#     under 932 (Japanese), so that no name may depend on either.
# One wineserver is kept alive for the whole run so each start is quick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/windows-deps.sh </dev/null

# The end-to-end tests come from the native build.
cmake --preset plain >/dev/null
cmake --build --preset plain -j "$(nproc)" --target gc_e2e_tests

win_build=build-windows # the binary folder of the windows preset
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

programs=("$win_build/gamedata_converter.exe" "$win_build/gamedata_converter_fast.exe")

# Every DLL a program imports must be part of Windows itself.
system_dlls='^(kernel32|user32|advapi32|shell32|version|ole32|oleaut32|shlwapi|gdi32|ntdll|crypt32|bcrypt|msvcrt|ucrtbase|api-ms-win-.*)\.dll$'
import_failures=0
for exe in "${programs[@]}"; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
    echo "$(basename "$exe") imports: $(echo $dlls)"
    while read -r dll; do
        [ -z "$dll" ] && continue
        if ! echo "$dll" | tr '[:upper:]' '[:lower:]' | grep -Eq "$system_dlls"; then
            echo "error: $(basename "$exe") imports $dll, which Windows does not ship" >&2
            import_failures=$((import_failures + 1))
        fi
    done <<<"$dlls"
done
if [ "$import_failures" -ne 0 ]; then
    exit 1
fi

# Both programs carry the manifest that Windows reads when it starts them
# (resource 1 of type 24, RT_MANIFEST), declaring them long-path aware.
for exe in "${programs[@]}"; do
    manifest=$(x86_64-w64-mingw32-windres -i "$exe" -J coff -O rc 2>/dev/null | sed -n '/^1 24 /,/^END/p')
    if ! grep -q 'longPathAware>true</' <<<"$manifest"; then
        echo "error: $(basename "$exe") carries no manifest that declares it long-path aware" >&2
        exit 1
    fi
done
echo "both programs declare themselves long-path aware in their manifest"

# wine: a prefix of our own inside the build folder, quiet, without the
# Mono and Gecko installers; what wine's shell sends to the recycle bin
# lands in the build folder too.
export WINEPREFIX="$root/$win_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_DATA_HOME="$root/$win_build/xdg-data"
if [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64
    export WINELOADER=$wine
else
    wine=$(command -v wine64 || command -v wine)
fi
# The server and wine's own services outlive the programs: started here
# with their output elsewhere, they hold no pipe of this script open.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the wine prefix $WINEPREFIX"
fi
wineserver -p </dev/null >/dev/null 2>&1 || true # one may run already
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
"$wine" wineboot -i </dev/null >/dev/null 2>&1 || true

# A Unix path as the Windows programs see it (wine maps / to drive Z:).
windows_path() {
    local path
    path=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    echo "Z:${path//\//\\}"
}

# wine takes the ANSI code page from the locale of the run: en_US.UTF-8
# gives 1252, ja_JP.UTF-8 gives 932. Both are compiled here from Debian's
# locale sources into the build folder (LOCPATH), so the system's own
# locales stay as they are. UTF-8 on the Unix side lets every argument and
# file name reach the programs whole.
locales="$root/$win_build/locales"
for locale in en_US ja_JP; do
    if [ ! -f "$locales/$locale.UTF-8/LC_CTYPE" ]; then
        mkdir -p "$locales"
        localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" </dev/null >/dev/null 2>&1 || true
    fi
    if [ ! -f "$locales/$locale.UTF-8/LC_CTYPE" ]; then
        echo "error: cannot build the locale $locale.UTF-8 (localedef, Debian package locales)" >&2
        exit 1
    fi
done
export LOCPATH="$locales"
export LC_ALL=en_US.UTF-8

# The ANSI code page that wine gives the programs under the current locale.
ansi_code_page() {
    "$wine" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP </dev/null 2>/dev/null |
        tr -d '\r' | awk '$1 == "ACP" {print $3}'
}

status=0
log=$(mktemp -d)
# Every test program but the end-to-end one, which starts the programs
# itself and runs from the native build below. From the build folder, where
# the process tests find their helper program.
for test_exe in "$win_build"/gc_*tests.exe; do
    name=$(basename "$test_exe" .exe)
    [ "$name" = gc_e2e_tests ] && continue
    echo "$name under wine"
    (cd "$win_build" && timeout 1800 "$wine" "$name.exe" --gtest_brief=1) </dev/null >"$log/$name" 2>&1 || status=1
    cat "$log/$name"
done

for run in en_US.UTF-8:1252 ja_JP.UTF-8:932; do
    locale=${run%:*}
    code_page=${run#*:}
    actual=$(LC_ALL=$locale ansi_code_page)
    echo "End-to-end tests of the Windows programs under wine, $locale: ANSI code page ${actual:-unknown}"
    if [ "$actual" != "$code_page" ]; then
        echo "error: wine gives the ANSI code page ${actual:-unknown} under $locale, not $code_page" >&2
        status=1
        continue
    fi
    LC_ALL=$locale \
    GC_TEST_RUNNER="$wine" \
    GC_TEST_CONVERTER="$(windows_path "${programs[0]}")" \
    GC_TEST_CONVERTER_FAST="$(windows_path "${programs[1]}")" \
    GC_TEST_WINDOWS=1 \
        timeout 1800 build/gc_e2e_tests --gtest_brief=1 </dev/null >"$log/e2e-$code_page" 2>&1 || status=1
    cat "$log/e2e-$code_page"
done

# One closing line for both runs.
count() { sed -n "s/^\[  $1  \] \([0-9][0-9]*\) test.*/\1/p" "$log"/* | awk '{s+=$1} END {print s+0}'; }
passed=$(count PASSED)
failed=$(count FAILED)
rm -rf "$log"
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    failed=1 # a test program that crashed before its summary
fi
echo "windows: $passed passed, $failed failed"
exit "$status"
