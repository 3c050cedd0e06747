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

# The tests and the benchmark are left to the compiler's warnings: QtTest's macros and the
# benchmark's registration trip checks that mean nothing there.
mapfile -t sources < <(git ls-files 'storage/*.cpp' 'organizer/*.cpp' 'search/*.cpp' 'windows/*.cpp' \
    'assets/*.cpp' 'app/*.cpp' 'cli/*.cpp')
run-clang-tidy-14 -quiet -p "$build" -j "$(nproc)" "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 ||
    { grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2; exit 1; }
echo "check-code: clang-tidy clean on ${#sources[@]} files"
