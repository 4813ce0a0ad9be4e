#!/usr/bin/env bash
# Benchmark of the script reader, whole process: velm on a source file of
# 100 MB of program text whose make script stands at its very end (so every
# line is read and searched for the opening line), against `grep -c BEGIN` on
# the same file, both warm and timed in the same run. The target: velm within
# twice grep's time. Exits 1 when velm misses it.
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
begin_lines=$(grep -c BEGIN "$source_file")

time_command grep-reader "$runs" pipe grep -c BEGIN "$source_file"
grep_median=$TIME_MEDIAN_MS grep_mean=$TIME_MEAN_MS
time_command velm-reader "$runs" null "$velm" "$source_file"
velm_median=$TIME_MEDIAN_MS velm_mean=$TIME_MEAN_MS
ratio=$(bench_ratio "$velm_median" "$grep_median")

timer=loop
bench_have_hyperfine && timer=hyperfine
echo
echo "Reader benchmark: $(bench_machine)"
echo "File: bench/out/$source_file, $(stat -c %s "$source_file") bytes, $(wc -l <"$source_file") lines ($begin_lines hold BEGIN)"
echo "Timed with $timer, $runs runs each, warm cache"
printf '  %-22s median %9s ms   mean %9s ms\n' "grep -c BEGIN" "$grep_median" "$grep_mean"
printf '  %-22s median %9s ms   mean %9s ms\n' "velm $source_file" "$velm_median" "$velm_mean"
echo "  velm / grep (medians): $ratio   (target: at most 2)"
if awk -v r="$ratio" 'BEGIN { exit !(r > 2) }'; then
  echo "  ABOVE TARGET"
  exit 1
fi
echo "  within target"
