#!/usr/bin/env bash
# Builds velm for Windows with mingw-w64 and runs its tests under Wine:
# GoogleTest for mingw, the windows preset, and ctest in one Wine prefix with
# a persistent server. Arguments go to ctest (e.g. -R NAME).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh

# GoogleTest built with the same toolchain, into a prefix the preset names.
gtest_prefix=build/gtest-mingw/prefix
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "== GoogleTest for mingw-w64"
  cmake -S /usr/src/googletest -B build/gtest-mingw/build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$gtest_prefix" >/dev/null
  cmake --build build/gtest-mingw/build
  cmake --install build/gtest-mingw/build >/dev/null
fi

echo "== windows"
cmake --preset windows >/dev/null
cmake --build --preset windows

# The same Wine settings as the windows test preset. One server for the
# whole run keeps each Windows program's start cheap; it and every helper
# Wine starts get stdio of their own, or a test waiting for the end of a
# pipe would wait for them too.
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all TZ=UTC
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
# A server already running for the prefix (from an earlier run) serves too.
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot -i </dev/null >/dev/null 2>&1
# Wine 8 with Debian 12's C library now and then ends a process after it has
# finished with "Inconsistency detected by ld.so: dl-fini.c" and status 127:
# a test that fails is run once more, and fails only when it fails again.
ctest --preset windows --repeat until-pass:2 "$@" </dev/null
