#!/usr/bin/env bash
# Installs what is missing, builds the dev preset (sanitizers on), runs every test and a smoke run of the
# fuzz programs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/format-check.sh
jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --preset dev -j "$jobs"
# A short run of every fuzz program (clang build of its own, under a minute of fuzzing).
bash scripts/fuzz.sh
