#!/usr/bin/env bash
# The code checks CI runs beside the tests: every C and C++ file formatted as .clang-format says, and
# clang-tidy (the checks in .clang-tidy) clean on the program's own sources. Needs the compile
# commands of a configured build: scripts/test.sh makes build/test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh clang-format-14 clang-tidy-14

build=${1:-build/test}
[ -f "$build/compile_commands.json" ] || { echo "check-code: configure $build first (scripts/test.sh)" >&2; exit 2; }

git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format-14 --dry-run -Werror
echo "check-code: formatting clean"

tidy() {
    local build=$1
    shift
    # GCC's -Wconversion, which the build uses, leaves sign changes out; clang's takes them in.
    run-clang-tidy-14 -quiet -extra-arg=-Wno-sign-conversion -p "$build" -j "$(nproc)" "${@/#/$PWD/}" \
        >"$build/clang-tidy.log" 2>&1 || { grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2; exit 1; }
}

# The write-fault shim defines libc's own functions under libc's names, which the checks take for
# mistakes; it is left to the compiler's warnings.
mapfile -t sources < <(git ls-files '*.cpp' ':!fuzz/')
tidy "$build" "${sources[@]}"
# The fuzz target is built by clang alone, in the build scripts/fuzz.sh makes.
if [ -f build/fuzz/compile_commands.json ]; then
    mapfile -t fuzzSources < <(git ls-files 'fuzz/*.cpp')
    tidy build/fuzz "${fuzzSources[@]}"
    sources+=("${fuzzSources[@]}")
else
    echo "check-code: fuzz/ left out: build/fuzz is not configured (scripts/fuzz.sh makes it)"
fi
echo "check-code: clang-tidy clean on ${#sources[@]} files"
