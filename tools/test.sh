#!/usr/bin/env bash
# The whole test suite: the format check; velm built and tested in the
# release configuration, and clang-tidy over that build's compile database;
# built and tested under AddressSanitizer + UndefinedBehaviorSanitizer, and
# the suites that run threads under ThreadSanitizer; then velm built for
# Windows and its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

suite() {
  echo "== $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

tools/deps.sh
tools/format_check.sh
suite release
tools/tidy.sh
suite sanitize
suite tsan
tools/test_windows.sh
