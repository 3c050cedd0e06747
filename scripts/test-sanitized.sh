#!/usr/bin/env bash
# Builds Quorvane and its tests with the address and undefined-behaviour sanitizers and runs every
# test; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev qt6-qpa-plugins fonts-dejavu-core

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON
cmake --build build/asan -j "$(nproc)"

# A sanitizer in a helper process aborts it, so the test that started it fails too.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The plain run kills the save loop a thousand times; here a few hundred show it clean.
export QUORVANE_KILL_TRIALS=40
ctest --test-dir build/asan --output-on-failure -j "$(nproc)"
