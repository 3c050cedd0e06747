#!/usr/bin/env bash
# Builds the storage fuzz target with clang, replays the kept corpus once, then fuzzes for the
# given number of seconds. Exits non-zero when an input crashes the readers or breaks a round trip.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS}

scripts/ensure-packages.sh cmake ninja-build clang-14 libclang-rt-14-dev qt6-base-dev libgl-dev

CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_FUZZ=ON
cmake --build build/fuzz --target quorvane-fuzz
fuzzer=build/fuzz/fuzz/quorvane-fuzz

mkdir -p build/fuzz/artifacts fuzz/corpus-work
"$fuzzer" -runs=0 -artifact_prefix=build/fuzz/artifacts/ fuzz/corpus

# New inputs go to the scratch copy only; the kept corpus changes only by hand.
cp -n fuzz/corpus/* fuzz/corpus-work/
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ fuzz/corpus-work
