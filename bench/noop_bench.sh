#!/usr/bin/env bash
# Benchmark of a run with nothing to do, whole process: a 32-module project
# that is up to date, velm's no-op run (`velm MAIN`: it reads the script,
# looks up the 32 sources, the executable and the 32 objects, and writes and
# deletes VELM.RSP) against `make -q` on an equivalent Makefile and `ninja -n`
# on an equivalent build.ninja, in the same run. The target: velm at least
# twice as fast as make -q. Exits 1 when velm misses it.
#
# For comparison it also times velm on a copy of the project whose files are
# named in small letters while the script names them in capitals, as DOS
# scripts do: there every lookup falls back to a scan of the directory.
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

bench_build_velm "$repo"
velm=$VELM

# Made afresh every time, so that no earlier run has left other file times.
project="$BENCH_OUT/noop"
lower="$BENCH_OUT/noop-lower"
rm -rf "$project" "$lower"
python3 "$bench_dir/make_noop_project.py" "$project"
cp -a "$project" "$lower"
for file in "$lower"/*.BAS "$lower"/*.OBJ "$lower"/*.EXE; do
  name=$(basename "$file")
  mv "$file" "$lower/${name,,}"
done

fail() {
  echo "$*" >&2
  exit 2
}

# Each tool must find nothing to do before it is timed.
check_velm() {
  local output
  output=$(cd "$1" && "$velm" MAIN) || fail "velm MAIN failed in $1: $output"
  [[ $output == *"Make completed"* && $output != *Compiling* ]] ||
    fail "velm MAIN did not find $1 up to date: $output"
  [[ ! -e $1/VELM.RSP ]] || fail "velm left VELM.RSP behind in $1"
}
check_velm "$project"
check_velm "$lower"

cd "$project"
have_make=yes have_ninja=yes
if ! command -v make >/dev/null 2>&1; then
  have_make=no
  echo "make is not installed: its comparison is skipped"
elif ! make -q >/dev/null 2>&1; then
  fail "make -q does not find the project up to date"
fi
if ! command -v ninja >/dev/null 2>&1; then
  have_ninja=no
  echo "ninja is not installed: its comparison is skipped"
elif [[ $(ninja -n) != "ninja: no work to do." ]]; then
  fail "ninja -n does not find the project up to date"
fi

time_command velm-noop "$runs" null "$velm" MAIN
velm_median=$TIME_MEDIAN_MS velm_mean=$TIME_MEAN_MS
if [[ $have_make == yes ]]; then
  time_command make-noop "$runs" null make -q
  make_median=$TIME_MEDIAN_MS make_mean=$TIME_MEAN_MS
fi
if [[ $have_ninja == yes ]]; then
  time_command ninja-noop "$runs" null ninja -n
  ninja_median=$TIME_MEDIAN_MS ninja_mean=$TIME_MEAN_MS
fi
cd "$lower"
time_command velm-noop-lower "$runs" null "$velm" MAIN
lower_median=$TIME_MEDIAN_MS lower_mean=$TIME_MEAN_MS

timer=loop
bench_have_hyperfine && timer=hyperfine
row() { printf '  %-40s median %7s ms   mean %7s ms\n' "$1" "$2" "$3"; }
echo
echo "No-op benchmark: $(bench_machine)"
echo "Project: bench/out/noop, 32 modules up to date; timed with $timer, $runs runs each, warm"
row "velm MAIN" "$velm_median" "$velm_mean"
[[ $have_make == yes ]] && row "make -q" "$make_median" "$make_mean"
[[ $have_ninja == yes ]] && row "ninja -n" "$ninja_median" "$ninja_mean"
row "velm MAIN, files in small letters" "$lower_median" "$lower_mean"
[[ $have_ninja == yes ]] &&
  echo "  ninja -n / velm (medians): $(bench_ratio "$ninja_median" "$velm_median")"
if [[ $have_make == yes ]]; then
  ratio=$(bench_ratio "$make_median" "$velm_median")
  echo "  make -q / velm (medians): $ratio   (target: at least 2)"
  if awk -v r="$ratio" 'BEGIN { exit !(r < 2) }'; then
    echo "  BELOW TARGET"
    exit 1
  fi
  echo "  within target"
fi
