#!/usr/bin/env bash
# Installs what is missing, builds the desk, Corvane and its watchdog (release) and plays a short scenario on
# them as a user would: a desk with the default scene, Corvane started on it (it starts its watchdog), one
# window dragged onto another and held (the drop preview shows), let go (the two form a group with a tab
# strip), the other tab clicked, the tabs switched with the shortcut, a tab chosen from the status menu, and
# Corvane killed with SIGKILL (the watchdog puts every window back). One line per step says what it saw; a
# snapshot follows every step. Exits non-zero when a step does not show what it should.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target corvane-desk Corvane CorvaneGuardian corvane-scenario
bin=build/release
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
pictures=$bin/scenario

# With a screen, the desk's live viewer shows the scenario as it plays, and the desk stays for the user to carry
# on by hand until the viewer is closed.
viewer=()
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    viewer=(--viewer)
fi

echo
echo "The scenario (snapshots in $pictures):"
status=0
"$bin/tools/corvane-scenario" --desk "$bin/desk/corvane-desk" --corvane "$bin/bin/Corvane" --out "$pictures" \
    "${viewer[@]}" || status=$?
echo
echo "To drive a desk yourself: $bin/desk/corvane-desk serve & then $bin/bin/Corvane &, and"
echo "$bin/desk/corvane-desk ctl help for the commands (desk/README.md). The tests: bash scripts/test.sh"
exit "$status"
