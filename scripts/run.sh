#!/usr/bin/env bash
# Installs what is missing, builds the desk program (release) and shows the simulated desktop: a desk with the
# default scene, its window list and a snapshot. The Corvane application itself is not built yet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target corvane-desk
bin=build/release
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

desk=$bin/desk/corvane-desk
socket=$(mktemp -u /tmp/corvane-desk-run-XXXXXX.sock)
"$desk" serve --socket "$socket" 2>/dev/null &
desk_pid=$!
trap 'kill "$desk_pid" 2>/dev/null || true; wait "$desk_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    "$desk" ctl --socket "$socket" ping >/dev/null 2>&1 && break
    sleep 0.1
done

echo
echo "The simulated desktop with the default scene: its windows, front to back (corvane-desk ctl list windows):"
"$desk" ctl --socket "$socket" list windows
snapshot=$bin/desk-snapshot.png
"$desk" ctl --socket "$socket" snapshot "$snapshot"
echo
echo "A picture of it: $snapshot"
echo
echo "That desk has stopped with this script. To keep one running and drive it yourself:"
echo "  $desk serve &      # one desk on the default socket (desk/README.md says where)"
echo "  $desk ctl help      # the commands that drive and inspect it"
echo "  kill %1      # stops it and removes its socket"
echo "The watchdog and the tests: cmake --build --preset release --target CorvaneGuardian; bash scripts/test.sh"
