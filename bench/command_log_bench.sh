#!/usr/bin/env bash
# Benchmark of the command log alone: parsing and serializing the log of a
# 10,000-module program, in-process (see command_log_bench.cpp). It is built
# here with the release build's optimisation, not by CMake. Exits 1 when the
# parse takes 1 ms or more, 2 when the log does not parse back.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
mkdir -p "$bench_dir/out"
program="$bench_dir/out/command_log_bench"

"${CXX:-c++}" -std=c++20 -O3 -DNDEBUG -I"$repo/src" -o "$program" \
  "$bench_dir/command_log_bench.cpp" "$repo/src/depend/command_log.cpp" \
  "$repo/src/depend/log_encoding.cpp"
"$program"
