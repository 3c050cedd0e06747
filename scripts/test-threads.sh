#!/usr/bin/env bash
# Builds the window tests that run commands and searches on the worker thread (windows/longwork.h)
# with clang's thread sanitizer and runs them; any race reported fails the run. Qt's own reports
# are left out by scripts/tsan-qt.supp, which says why for each; the test preset sets TSAN_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build clang-14 libclang-rt-14-dev qt6-base-dev libgl-dev qt6-qpa-plugins \
    fonts-dejavu-core

cmake --preset tsan
cmake --build --preset tsan -j "$(nproc)"
ctest --preset tsan -j "$(nproc)"
