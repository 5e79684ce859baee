#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs what exists so far on the simulated desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
bin=build/release
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The application itself (engine, input, tab strips, shell) is not built yet. What runs today is the
# simulated desktop as a process of its own, which Corvane and its watchdog share.
desk=$bin/desk/corvane-desk
socket=$(mktemp -u /tmp/corvane-desk-run-XXXXXX.sock)
"$desk" serve --socket "$socket" &
desk_pid=$!
trap 'kill "$desk_pid" 2>/dev/null || true; wait "$desk_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    "$desk" ctl --socket "$socket" ping >/dev/null 2>&1 && break
    sleep 0.1
done

echo
echo "The simulated desktop (default scene), as corvane-desk ctl list shows it:"
"$desk" ctl --socket "$socket" list windows
snapshot=$bin/desk-snapshot.png
"$desk" ctl --socket "$socket" snapshot "$snapshot"
echo
echo "A picture of it: $snapshot"
echo
echo "Corvane itself is not built yet. What can be run so far:"
echo "  $desk serve                      one simulated desktop for several processes (see README)"
echo "  $desk ctl help                   drive and inspect a running desk"
echo "  CORVANE_DESK=SOCKET $bin/CorvaneGuardian/CorvaneGuardian PID"
echo "                                   the watchdog: puts grouped windows back once PID has ended"
echo "  bash scripts/test.sh             the tests"
