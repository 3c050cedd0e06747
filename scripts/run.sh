#!/usr/bin/env bash
# Builds Quorvane and starts it with the folder lists/ of this checkout as its working folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core

cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
mkdir -p lists
cd lists
exec ../build/run/app/quorvane
