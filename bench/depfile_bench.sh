#!/usr/bin/env bash
# Benchmark of a run with nothing to do in a project with header
# dependencies, whole process: the 32-module no-op project of
# noop_bench.sh, each module with a depfile naming its source and ten
# headers that all modules share. velm's no-op run (`velm MAIN`: it also
# reads the 32 depfiles and looks up each header once) is timed against
# `make -q` on the same build with the same depfiles included. The target:
# velm takes at most 0.6 of make's time. Exits 1 when velm misses it.
#
# Before timing, both must find the project up to date, and both must find
# it out of date once a header is newer (on a copy), so neither is timed
# while it ignores the depfiles.
#
# Environment: RUNS (default 200) timed runs of each; BENCH_WARMUP,
# BENCH_NO_HYPERFINE as in timing.sh.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
runs=${RUNS:-200}
export BENCH_WARMUP=${BENCH_WARMUP:-20}
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"

fail() {
  echo "$*" >&2
  exit 2
}
command -v make >/dev/null 2>&1 || fail "make is not installed"

bench_build_velm "$repo"
velm=$VELM

# Made afresh every time, so that no earlier run has left other file times.
project="$BENCH_OUT/depfiles"
touched="$BENCH_OUT/depfiles-touched"
rm -rf "$project" "$touched"
python3 "$bench_dir/make_noop_project.py" "$project" --depfiles
cp -a "$project" "$touched"
touch "$touched/H07.H"

output=$(cd "$project" && "$velm" MAIN) || fail "velm MAIN failed: $output"
[[ $output == *"Make completed"* && $output != *Compiling* ]] ||
  fail "velm MAIN did not find the project up to date: $output"
(cd "$project" && make -q >/dev/null 2>&1) || fail "make -q does not find the project up to date"
output=$(cd "$touched" && "$velm" MAIN /N) || fail "velm MAIN /N failed: $output"
[[ $output == *"Reason:  H07.H is newer than MAIN.OBJ."* ]] ||
  fail "velm MAIN /N does not see the newer header: $output"
! (cd "$touched" && make -q >/dev/null 2>&1) || fail "make -q does not see the newer header"

cd "$project"
time_command velm-depfiles "$runs" null "$velm" MAIN
velm_median=$TIME_MEDIAN_MS velm_mean=$TIME_MEAN_MS
time_command make-depfiles "$runs" null make -q
make_median=$TIME_MEDIAN_MS make_mean=$TIME_MEAN_MS

timer=loop
bench_have_hyperfine && timer=hyperfine
row() { printf '  %-40s median %7s ms   mean %7s ms\n' "$1" "$2" "$3"; }
echo
echo "Depfile benchmark: $(bench_machine)"
echo "Project: bench/out/depfiles, 32 modules with a depfile of ten shared headers each," \
  "up to date; timed with $timer, $runs runs each, warm"
row "velm MAIN" "$velm_median" "$velm_mean"
row "make -q (depfiles included)" "$make_median" "$make_mean"
ratio=$(bench_ratio "$velm_median" "$make_median")
echo "  velm / make -q (medians): $ratio   (target: at most 0.6)"
if awk -v r="$ratio" 'BEGIN { exit !(r > 0.6) }'; then
  echo "  ABOVE TARGET"
  exit 1
fi
echo "  within target"
