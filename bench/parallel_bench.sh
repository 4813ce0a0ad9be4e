#!/usr/bin/env bash
# Benchmark of a full rebuild, whole process: a 32-module C project compiled
# by the real C compiler at -O2, `velm main.c /2/F/J` (as many compiles at
# once as the machine has online processors) against `make -B -j N` with the
# same N and against velm one compile after another (`velm main.c /2/F`), in
# the same run. The targets: velm /J at most 1.1 times make -j's time, and,
# on a machine of 8 or more processors, at least 5 times as fast as velm
# sequential. Exits 1 when velm misses one.
#
# The machine may be shared, so velm /J and make -j take turns, one build
# each in every round; velm sequential, ten times slower, is timed after.
#
# Environment: ROUNDS (default 7) rounds of velm /J and make -j;
# SEQUENTIAL_RUNS (default 3) runs of velm sequential; FUNCTIONS (default
# 50) functions in each module, which sets how long one compile takes;
# BENCH_NO_HYPERFINE as in timing.sh. The builds that check the tools warm
# the caches, so nothing else runs untimed.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
rounds=${ROUNDS:-7}
sequential_runs=${SEQUENTIAL_RUNS:-3}
export BENCH_WARMUP=0
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"

bench_build_velm "$repo"
velm=$VELM
# The script links with velm-link, found on PATH beside velm.
(cd "$repo" && cmake --build --preset release --target velm-link >/dev/null)
export PATH="$(dirname "$velm"):$PATH"

fail() {
  echo "$*" >&2
  exit 2
}

command -v make >/dev/null 2>&1 || fail "make is not installed"
command -v cc >/dev/null 2>&1 || fail "cc is not installed"
jobs=$(nproc)

project="$BENCH_OUT/parallel"
rm -rf "$project"
python3 "$bench_dir/make_c_project.py" "$project" "${FUNCTIONS:-50}"
cd "$project"

# Each build must build the program before it is timed.
check_build() {
  rm -f ./*.o main.EXE
  "$@" >/dev/null || fail "$* failed"
  [[ $(./main.EXE) == 95482 ]] || fail "$* did not build the program"
  [[ ! -e VELM.RSP ]] || fail "$* left VELM.RSP behind"
}
check_build "$velm" main.c /2/F/J
check_build "$velm" main.c /2/F
check_build make -B -j "$jobs"

rm -f "$BENCH_OUT"/velm-parallel-*.times "$BENCH_OUT"/make-parallel-*.times
for ((round = 1; round <= rounds; round++)); do
  time_command "velm-parallel-$round" 1 null "$velm" main.c /2/F/J
  time_command "make-parallel-$round" 1 null make -B -j "$jobs"
done
bench_summary "$BENCH_OUT"/velm-parallel-*.times
parallel_median=$TIME_MEDIAN_MS parallel_mean=$TIME_MEAN_MS
bench_summary "$BENCH_OUT"/make-parallel-*.times
make_median=$TIME_MEDIAN_MS make_mean=$TIME_MEAN_MS
time_command velm-sequential "$sequential_runs" null "$velm" main.c /2/F
sequential_median=$TIME_MEDIAN_MS sequential_mean=$TIME_MEAN_MS

timer=loop
bench_have_hyperfine && timer=hyperfine
row() { printf '  %-40s median %9s ms   mean %9s ms\n' "$1" "$2" "$3"; }
echo
echo "Parallel-compile benchmark: $(bench_machine)"
echo "Project: bench/out/parallel, 32 modules, full rebuild with cc -c -O2;" \
  "timed with $timer: $rounds rounds of /J and make -j, $sequential_runs sequential runs"
row "velm main.c /2/F/J ($jobs jobs)" "$parallel_median" "$parallel_mean"
row "make -B -j $jobs" "$make_median" "$make_mean"
row "velm main.c /2/F (one at a time)" "$sequential_median" "$sequential_mean"
against_make=$(bench_ratio "$parallel_median" "$make_median")
speedup=$(bench_ratio "$sequential_median" "$parallel_median")
echo "  velm /J / make -j (medians): $against_make   (target: at most 1.1)"
echo "  velm sequential / velm /J (medians): $speedup   (target: at least 5 with 8 or more cores)"
missed=no
if awk -v r="$against_make" 'BEGIN { exit !(r > 1.1) }'; then missed=yes; fi
if ((jobs >= 8)) && awk -v r="$speedup" 'BEGIN { exit !(r < 5) }'; then missed=yes; fi
if [[ $missed == yes ]]; then
  echo "  BELOW TARGET"
  exit 1
fi
echo "  within target"
