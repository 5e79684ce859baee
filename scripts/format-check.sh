#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the project's .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--fix" ]]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format -i
    exit 0
fi
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 40 clang-format --dry-run -Werror; then
    echo "Formatting differs from .clang-format: run 'bash scripts/format-check.sh --fix'." >&2
    exit 1
fi
echo "Formatting: clean."
