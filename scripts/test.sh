#!/usr/bin/env bash
# Installs what is missing, builds the dev preset (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/format-check.sh
jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --preset dev -j "$jobs"
