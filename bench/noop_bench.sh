#!/usr/bin/env bash
# Benchmark of a run with nothing to do, whole process: a 32-module project
# that is up to date. velm's no-op run (`velm MAIN`: it takes the folder
# lock, reads the script and .velm_log, looks up the 32 sources, the
# executable and the 32 objects, and writes and deletes VELM.RSP) is timed
# in the same run against
#   - `make -q` on an equivalent Makefile        target: velm at most 0.5 of it
#   - `ninja -n` on an equivalent build.ninja     target: velm at most 0.5 of it
#   - noop_floor.c: a static C program that does only the file work (reads
#     the script, looks up the same 65 names, writes one line)
#                                                 target: velm at most 1.25 times it
#   - noop_job_floor.c: the whole job with the fewest system calls (the
#     folder lock, local time, the script, the 65 names, .velm_log, one
#     directory listing, the response file written and deleted)
#                                                 target: velm at most 1.1 times it
# and on two copies of the project whose files are named in small letters
# while the script names them in capitals, as DOS scripts do, so that every
# lookup falls back to the directory's listing:
#   - the copy as it is                  target: at most 1.2 times the run above
#   - the copy in a directory of 100,000 files    target: under 200 ms
# Every run is timed by spawn_timer.c (posix_spawn, no shell), velm and the
# floors as copies in bench/out/installed/, as an install leaves them. Then, without
# a target: `perf stat -r 300` of velm and both floors when perf works here,
# and the system calls of velm and of the whole-job floor (strace -c -f).
# Exits 1 when velm misses a target, 2 when a tool does not do its job.
#
# Environment: RUNS (default 300) timed runs of each, in ROUNDS (default 10)
# rounds that take turns; CROWDED_RUNS (default 20) runs in the crowded
# directory; BENCH_WARMUP (default 5, per round); PERF_RUNS (default 300,
# 0 skips perf); CC (default cc) builds the floors and the timer.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
runs=${RUNS:-300}
rounds=${ROUNDS:-10}
round_warmup=${BENCH_WARMUP:-5}
crowded_runs=${CROWDED_RUNS:-20}
crowded_entries=100000
perf_runs=${PERF_RUNS:-300}
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"

fail() {
  echo "$*" >&2
  exit 2
}

bench_build_velm "$repo"
for program in noop_floor noop_job_floor; do
  "${CC:-cc}" -static -O2 -o "$BENCH_OUT/$program" "$bench_dir/$program.c" ||
    fail "cannot build $program.c statically (a static C library is needed)"
done
# Every program is timed as installed: a copy. A file just written by the
# linker starts more slowly than a copy of it (more page faults, as the
# kernel keeps its pages), which weighs on a run of a millisecond.
installed="$BENCH_OUT/installed"
rm -rf "$installed"
mkdir -p "$installed"
install -m 755 "$VELM" "$BENCH_OUT/noop_floor" "$BENCH_OUT/noop_job_floor" "$installed/"
velm="$installed/velm"
floor="$installed/noop_floor"
job_floor="$installed/noop_job_floor"
bench_use_spawn_timer

# Made afresh every time, so that no earlier run has left other file times.
project="$BENCH_OUT/noop"
lower="$BENCH_OUT/noop-lower"
crowded="$BENCH_OUT/noop-crowded"
rm -rf "$project" "$lower" "$crowded"
python3 "$bench_dir/make_noop_project.py" "$project"
python3 "$bench_dir/make_noop_project.py" "$lower" --small-letters
echo "Writing a project among $crowded_entries files..."
python3 "$bench_dir/make_noop_project.py" "$crowded" --small-letters --entries "$crowded_entries"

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
check_velm "$crowded"

cd "$project"
"$floor" MAIN.BAS >/dev/null || fail "the floor program did not find every name"
# velm's check above wrote the .velm_log the whole-job floor reads.
"$job_floor" MAIN.BAS >/dev/null || fail "the whole-job floor did not do its job"
[[ ! -e VELM.RSP ]] || fail "the whole-job floor left VELM.RSP behind"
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

# The machine is shared: the commands take turns in rounds, so that a
# change of load between them weighs on all alike, and each median is taken
# over every round's runs.
per_round=$(((runs + rounds - 1) / rounds))
export BENCH_WARMUP=$round_warmup
rm -f "$BENCH_OUT"/*.times
for ((round = 1; round <= rounds; round++)); do
  cd "$project"
  time_command "velm-noop-$round" "$per_round" null "$velm" MAIN
  time_command "floor-noop-$round" "$per_round" null "$floor" MAIN.BAS
  time_command "job-floor-noop-$round" "$per_round" null "$job_floor" MAIN.BAS
  [[ $have_make == yes ]] && time_command "make-noop-$round" "$per_round" null make -q
  [[ $have_ninja == yes ]] && time_command "ninja-noop-$round" "$per_round" null ninja -n
  cd "$lower"
  time_command "velm-noop-lower-$round" "$per_round" null "$velm" MAIN
done
summary_of() {
  bench_summary "$BENCH_OUT/$1"-[0-9]*.times
  echo "$TIME_MEDIAN_MS $TIME_MEAN_MS $TIME_MIN_MS $TIME_MAX_MS"
}
read -r velm_median velm_mean velm_min velm_max < <(summary_of velm-noop)
read -r floor_median floor_mean _ _ < <(summary_of floor-noop)
read -r job_floor_median job_floor_mean _ _ < <(summary_of job-floor-noop)
[[ $have_make == yes ]] && read -r make_median make_mean _ _ < <(summary_of make-noop)
[[ $have_ninja == yes ]] && read -r ninja_median ninja_mean _ _ < <(summary_of ninja-noop)
read -r lower_median lower_mean _ _ < <(summary_of velm-noop-lower)
cd "$crowded"
BENCH_WARMUP=2 time_command velm-noop-crowded "$crowded_runs" null "$velm" MAIN
crowded_median=$TIME_MEDIAN_MS crowded_mean=$TIME_MEAN_MS

# perf stat of velm and both floors, when perf can run here; instructions
# only where the machine gives perf its hardware counters.
cd "$project"
perf_report=""
if ((perf_runs > 0)) && command -v perf >/dev/null 2>&1 && perf stat true >/dev/null 2>&1; then
  events=task-clock,page-faults,context-switches
  if perf stat -x, -e instructions true 2>&1 >/dev/null | grep -q '^[0-9]'; then
    events=instructions,$events
  else
    perf_report="  (perf has no hardware counters here: software events only)"$'\n'
  fi
  for program in velm floor job_floor; do
    case $program in
      velm) cmd=("$velm" MAIN) ;;
      floor) cmd=("$floor" MAIN.BAS) ;;
      job_floor) cmd=("$job_floor" MAIN.BAS) ;;
    esac
    perf stat -r "$perf_runs" -x, -e "$events" -o "$BENCH_OUT/perf-noop-$program.csv" \
      "${cmd[@]}" >/dev/null || fail "perf stat ${cmd[*]} failed"
    perf_report+=$(awk -F, -v name="$program" '
      $3 != "" && $1 !~ /^#/ { figures = figures sprintf("  %s %s%s (+-%s)", $3, $1, $2 == "" ? "" : " " $2, $4) }
      END { printf "  %-10s%s\n", name, figures }' "$BENCH_OUT/perf-noop-$program.csv")$'\n'
  done
else
  perf_report="  perf is not usable here (apt-get install linux-perf): skipped"$'\n'
fi

# System calls, counted by strace over the whole process (and any thread).
syscalls_of() {
  strace -c -f -o "$BENCH_OUT/strace-noop-$1.txt" "${@:2}" >/dev/null 2>&1 || return 1
  # The total line: % time, seconds, usecs/call, calls, [errors,] "total".
  awk '$NF == "total" { print $4 }' "$BENCH_OUT/strace-noop-$1.txt"
}
velm_calls=- job_floor_calls=- floor_calls=-
if command -v strace >/dev/null 2>&1; then
  velm_calls=$(syscalls_of velm "$velm" MAIN) || fail "strace velm MAIN failed"
  job_floor_calls=$(syscalls_of job_floor "$job_floor" MAIN.BAS) || fail "strace of the floor failed"
  floor_calls=$(syscalls_of floor "$floor" MAIN.BAS) || fail "strace of the floor failed"
fi

timer=$(bench_timer_name)
missed=0
row() { printf '  %-44s median %8s ms   mean %8s ms\n' "$1" "$2" "$3"; }
# ratio LABEL NUMERATOR DENOMINATOR OPERATOR LIMIT: prints the ratio of the
# medians against its target and notes a miss.
ratio() {
  local value verdict=within
  value=$(bench_ratio "$2" "$3")
  if ! awk -v r="$value" -v l="$5" -v op="$4" \
    'BEGIN { exit !(op == "<=" ? r <= l : r < l) }'; then
    verdict=MISSED
    missed=1
  fi
  printf '  %-44s %6s   (target: %s %s; %s)\n' "$1" "$value" "$4" "$5" "$verdict"
}

echo
echo "No-op benchmark: $(bench_machine)"
echo "Project: bench/out/noop, 32 modules up to date; timed with $timer, $((per_round * rounds)) runs each in $rounds rounds, warm;" \
  "velm and the floors as installed copies"
row "velm MAIN" "$velm_median" "$velm_mean"
row "noop_floor MAIN.BAS (the file work alone)" "$floor_median" "$floor_mean"
row "noop_job_floor MAIN.BAS (the whole job)" "$job_floor_median" "$job_floor_mean"
[[ $have_make == yes ]] && row "make -q" "$make_median" "$make_mean"
[[ $have_ninja == yes ]] && row "ninja -n" "$ninja_median" "$ninja_mean"
row "velm MAIN, files in small letters" "$lower_median" "$lower_mean"
row "the same among $crowded_entries files ($crowded_runs runs)" "$crowded_median" "$crowded_mean"
echo "  velm MAIN: least $velm_min ms, most $velm_max ms"
echo "Ratios of the medians:"
[[ $have_make == yes ]] && ratio "velm / make -q" "$velm_median" "$make_median" "<=" 0.5
[[ $have_ninja == yes ]] && ratio "velm / ninja -n" "$velm_median" "$ninja_median" "<=" 0.5
ratio "velm / noop_floor" "$velm_median" "$floor_median" "<=" 1.25
ratio "velm / noop_job_floor" "$velm_median" "$job_floor_median" "<=" 1.1
ratio "small letters / as written" "$lower_median" "$velm_median" "<=" 1.2
ratio "among $crowded_entries files, in seconds" "$crowded_median" 1000 "<" 0.2
echo "perf stat -r $perf_runs (no target):"
printf '%s' "$perf_report"
echo "System calls (strace -c -f, no target): velm MAIN $velm_calls, noop_job_floor" \
  "$job_floor_calls, noop_floor $floor_calls; the lists in bench/out/strace-noop-*.txt"
exit "$missed"
