#!/usr/bin/env bash
# Benchmark of the script reader, whole process: velm on a source file of
# 100 MB of program text whose make script stands at its very end (so every
# line is read and searched, in any letter case, for the opening line),
# against, on the same file, warm and in the same run:
#   - `grep -c BEGIN`     target: velm at most 2 times its time
#   - `grep -ci BEGIN`    the search velm makes (any letter case)
#                         target: velm at most 0.5 of its time
#   - `wc -l`             a count of the line ends alone
#                         target: velm at most 3 times its time
# grep and wc run with LC_ALL=C: in a UTF-8 locale grep -i is several times
# slower, which would flatter velm. Exits 1 when velm misses a target, 2
# when velm does not complete.
#
# Environment: RUNS (default 15) timed runs of each; MEGABYTES (default 100)
# the size of the file; BENCH_WARMUP, BENCH_NO_HYPERFINE as in timing.sh.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
runs=${RUNS:-15}
megabytes=${MEGABYTES:-100}
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"

bench_build_velm "$repo"
velm=$VELM

# The file is made once per size; the size it was made for is kept beside it.
source_file=BIG.BAS
size_note="$BENCH_OUT/$source_file.megabytes"
if [[ ! -f $BENCH_OUT/$source_file || "$(cat "$size_note" 2>/dev/null)" != "$megabytes" ||
      $bench_dir/make_big_source.py -nt $BENCH_OUT/$source_file ]]; then
  echo "Writing $megabytes MB of program text to bench/out/$source_file..."
  python3 "$bench_dir/make_big_source.py" "$BENCH_OUT/$source_file" "$megabytes"
  echo "$megabytes" >"$size_note"
fi

cd "$BENCH_OUT"
# Both must do their whole job once before they are timed: velm finds the
# script at the end and completes, grep counts its lines.
if ! "$velm" "$source_file" >velm-reader.output || ! grep -q "Make completed" velm-reader.output; then
  echo "velm did not complete on $source_file:" >&2
  cat velm-reader.output >&2
  exit 2
fi
export LC_ALL=C
begin_lines=$(grep -c BEGIN "$source_file")
any_case_lines=$(grep -ci BEGIN "$source_file")

time_command grep-reader "$runs" pipe grep -c BEGIN "$source_file"
grep_median=$TIME_MEDIAN_MS grep_mean=$TIME_MEAN_MS
time_command grep-i-reader "$runs" pipe grep -ci BEGIN "$source_file"
grep_i_median=$TIME_MEDIAN_MS grep_i_mean=$TIME_MEAN_MS
time_command wc-reader "$runs" pipe wc -l "$source_file"
wc_median=$TIME_MEDIAN_MS wc_mean=$TIME_MEAN_MS
time_command velm-reader "$runs" null "$velm" "$source_file"
velm_median=$TIME_MEDIAN_MS velm_mean=$TIME_MEAN_MS

echo
echo "Reader benchmark: $(bench_machine)"
echo "File: bench/out/$source_file, $(stat -c %s "$source_file") bytes, $(wc -l <"$source_file") lines" \
  "($begin_lines hold BEGIN, $any_case_lines in any letter case)"
echo "Timed with $(bench_timer_name), $runs runs each, warm cache, LC_ALL=C"
row() { printf '  %-22s median %9s ms   mean %9s ms\n' "$@"; }
row "grep -c BEGIN" "$grep_median" "$grep_mean"
row "grep -ci BEGIN" "$grep_i_median" "$grep_i_mean"
row "wc -l" "$wc_median" "$wc_mean"
row "velm $source_file" "$velm_median" "$velm_mean"
missed=0
# judge LABEL DENOMINATOR LIMIT: velm's median over DENOMINATOR, at most LIMIT.
judge() {
  local ratio verdict=within
  ratio=$(bench_ratio "$velm_median" "$2")
  if awk -v r="$ratio" -v l="$3" 'BEGIN { exit !(r > l) }'; then
    verdict=MISSED
    missed=1
  fi
  printf '  %-28s %6s   (target: at most %s; %s)\n' "$1 (medians)" "$ratio" "$3" "$verdict"
}
judge "velm / grep -c" "$grep_median" 2
judge "velm / grep -ci" "$grep_i_median" 0.5
judge "velm / wc -l" "$wc_median" 3
exit "$missed"
