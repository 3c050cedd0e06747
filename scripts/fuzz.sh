#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays each one's kept corpus once, then fuzzes each for the
# given number of seconds: the storage readers, and the sync's readers of cards and of its status.
# Exits non-zero when an input crashes a reader or breaks a round trip.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS}

scripts/ensure-packages.sh cmake ninja-build clang-14 libclang-rt-14-dev qt6-base-dev libgl-dev

# The clang build of the tests (scripts/test-clang.sh) shares build/fuzz; here only the fuzz targets
# are built.
cmake --preset fuzz
cmake --build --preset fuzz
mkdir -p build/fuzz/artifacts

# TARGET CORPUS: new inputs go to a scratch copy only; the kept corpus changes only by hand.
run() {
    local fuzzer=build/fuzz/fuzz/$1 corpus=fuzz/$2
    "$fuzzer" -runs=0 -artifact_prefix=build/fuzz/artifacts/ "$corpus"
    mkdir -p "$corpus-work"
    cp -n "$corpus"/* "$corpus-work"/
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ "$corpus-work"
}
run quorvane-fuzz corpus
run quorvane-cardfuzz cardcorpus
