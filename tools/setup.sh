#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, when it is missing,
# and builds Brindlecast and its tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_missing.sh cmake make g++ libcxxopts-dev libgtest-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)"
