#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs Corvane on the simulated desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
bin=build/release
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [[ -x $bin/Corvane/Corvane && -x $bin/desk/corvane-desk ]]; then
    exec bash scripts/demo.sh "$bin"
fi
echo
echo "Corvane itself is not built yet; what can be run so far:"
for exe in desk/corvane-desk CorvaneGuardian/CorvaneGuardian; do
    if [[ -x $bin/$exe ]]; then echo "  $bin/$exe"; fi
done
echo "  the tests: bash scripts/test.sh"
