#!/usr/bin/env bash
# Builds velm and runs the whole test suite twice: in the release
# configuration and under AddressSanitizer + UndefinedBehaviorSanitizer;
# then builds velm for Windows and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
for preset in release sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

tools/test_windows.sh
