#!/usr/bin/env bash
# Builds Quorvane with its tests, benchmark and fuzz target, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev libbenchmark-dev \
    clang-14 libclang-rt-14-dev qt6-qpa-plugins fonts-dejavu-core \
    xvfb openbox x11-utils xdotool python3 python3-vobject khard

cmake --preset test
cmake --build --preset test -j "$(nproc)"
ctest --preset test -j "$(nproc)"
