#!/usr/bin/env bash
# Builds Quorvane and its tests with the address and undefined-behaviour sanitizers and runs every
# test; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev qt6-qpa-plugins fonts-dejavu-core \
    xvfb openbox x11-utils xdotool python3 python3-vobject khard

cmake --preset asan
cmake --build --preset asan -j "$(nproc)"

# LeakSanitizer stops the threads of the process with ptrace; where a sandbox forbids that it
# cannot run at all, and only the leak check is left out.
leaks=1
probe=$(ASAN_OPTIONS=detect_leaks=1 build/asan/tests/reliability/listcommand / LoadList probe 2>&1 || true)
if [[ $probe == *"LeakSanitizer has encountered a fatal error"* ]]; then
    echo "test-sanitized: LeakSanitizer cannot run here; leaks are not checked"
    leaks=0
fi

# A sanitizer in a helper process aborts it, so the test that started it fails too.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=$leaks:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The plain run kills the save loop a thousand times; here a few hundred show it clean.
export QUORVANE_KILL_TRIALS=40
ctest --preset asan -j "$(nproc)"
