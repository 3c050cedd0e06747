#!/usr/bin/env bash
# Builds Quorvane and its tests with clang, warnings as errors, and runs every test. The build is
# the one of the fuzz targets (build/fuzz), which scripts/fuzz.sh then only adds its targets to.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build clang-14 libclang-rt-14-dev qt6-base-dev libgl-dev qt6-qpa-plugins \
    fonts-dejavu-core xvfb openbox x11-utils xdotool python3 python3-vobject khard

cmake --preset clang-test
cmake --build --preset clang-test -j "$(nproc)"
ctest --preset clang-test -j "$(nproc)"
