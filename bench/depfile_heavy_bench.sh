#!/usr/bin/env bash
# Benchmark of header dependencies at scale, whole process: a project of
# 6,000 modules that each read 1,500 headers out of 4,000 (shared as real
# projects share them: a base every module reads, the rest by component; see
# make_depfile_project.py), up to date, with the -MMD depfiles a compiler
# would have written. The same project is built once by ninja (deps = gcc,
# each compile hands it the same depfile), which fills .ninja_deps. Then:
#   - velm's first no-op (it reads the 6,000 depfiles and writes .velm_log):
#     the size of .velm_log against .ninja_deps   target: at most 1.5 times
#   - the no-op after it, `velm main.c /2` against `ninja -n`, timed in the
#     same run, taking turns                      target: at most 0.5 of it
#   - their peak memory (maximum resident set size; no command runs)
#                                                 target: velm at most ninja's
#   - a file of 1 GB that is not a log at all, lying as .velm_log in a small
#     project: velm's no-op must still complete, and its peak memory reading
#     that file stay under 64 MB; once as lines of text, once as 1 GB
#     without a line end (a sparse file of zero bytes)
# Before timing, both tools must find the project up to date, and both must
# find every module out of date once a header they all read is newer (a
# dry run, the header's time put back after). Exits 1 when velm misses a
# target, 2 when a tool does not do its job.
#
# Environment: MODULES (6000), PER_MODULE (1500), HEADERS (4000), CORE (500,
# the headers every module reads); RUNS (20) timed no-ops of each, in ROUNDS
# (4); MEMORY_RUNS (3) runs measured for peak memory (median); JUNK_MB
# (1024) the size of the file that is not a log; KEEP=1 keeps the projects
# in bench/out/ (about 600 MB at the default size), else they are removed
# at the end; BENCH_WARMUP, BENCH_NO_HYPERFINE as in timing.sh.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
modules=${MODULES:-6000}
per_module=${PER_MODULE:-1500}
headers=${HEADERS:-4000}
core=${CORE:-500}
runs=${RUNS:-20}
rounds=${ROUNDS:-4}
memory_runs=${MEMORY_RUNS:-3}
junk_mb=${JUNK_MB:-1024}
export BENCH_WARMUP=${BENCH_WARMUP:-2}
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"

fail() {
  echo "$*" >&2
  exit 2
}
command -v ninja >/dev/null 2>&1 || fail "ninja is not installed"
[[ -x /usr/bin/time ]] || fail "/usr/bin/time is not installed (Debian package time)"

bench_build_velm "$repo"
velm=$VELM
project="$BENCH_OUT/depheavy"
junk_project="$BENCH_OUT/depheavy-junk"
rm -rf "$project" "$junk_project"
echo "Writing $modules modules of $per_module headers each (of $headers) to $project..."
python3 "$bench_dir/make_depfile_project.py" "$project" "$modules" "$per_module" \
  --headers "$headers" --core "$core"
python3 "$bench_dir/make_depfile_project.py" "$junk_project" 100 50 --headers 200 --core 10 \
  --velm-only

# velm's no-op in the current directory: it completes, compiles and links
# nothing. $1 names the run in a failure.
check_velm_noop() {
  local output
  output=$("${@:2}" "$velm" main.c /2 </dev/null) || fail "$1: velm main.c /2 failed: ${output:0:2000}"
  [[ $output == *"Make completed"* && $output != *Compiling* && $output != *Linking* ]] ||
    fail "$1: velm main.c /2 did not find the project up to date: ${output:0:2000}"
  [[ ! -e VELM.RSP ]] || fail "$1: velm left VELM.RSP behind"
}
# The median of the peak memory, in kB, of MEMORY_RUNS runs of a command in
# the current directory; /usr/bin/time's figure is the command's own, since
# nothing runs under it. A command "prepare" runs before each, untimed.
median_peak_kb() {
  local label=$1 prepare=$2 i
  shift 2
  local -a kb=()
  for ((i = 0; i < memory_runs; i++)); do
    $prepare
    /usr/bin/time -f %M -o "$BENCH_OUT/$label.kb" "$@" </dev/null >"$BENCH_OUT/$label.output" 2>&1 ||
      fail "$label: $* failed: $(head -c 2000 "$BENCH_OUT/$label.output")"
    kb+=("$(tail -n 1 "$BENCH_OUT/$label.kb")")
  done
  printf '%s\n' "${kb[@]}" | sort -n | sed -n "$(((memory_runs + 1) / 2))p"
}
no_preparation() { :; }

echo "Building the project once with ninja, to fill .ninja_deps..."
cd "$project/ninja"
ninja -j "$(nproc)" >"$BENCH_OUT/depheavy-ninja-build.log" 2>&1 ||
  fail "ninja could not build the project (log: $BENCH_OUT/depheavy-ninja-build.log)"
[[ $(ninja -n) == "ninja: no work to do." ]] || fail "ninja -n does not find the project up to date"
[[ -z $(find . -maxdepth 1 -name '*.d' -print -quit) ]] || fail "ninja left depfiles behind"
ninja_deps_bytes=$(stat -c %s .ninja_deps)

cd "$project/velm"
echo "velm's first no-op (reads the $modules depfiles)..."
start=$(bench_now_us)
check_velm_noop "the first no-op"
first_noop_ms=$(awk -v us="$(($(bench_now_us) - start))" 'BEGIN { printf "%.1f", us / 1000 }')
velm_log_bytes=$(stat -c %s .velm_log)
check_velm_noop "the second no-op"

# Both tools read the depfiles' headers: a header every module reads, made
# newer, puts every module out of date (a dry run each), then its time is
# put back.
base_header=include/lib00/header_0000.h
for tool in velm ninja; do
  cd "$project/$tool"
  touch "$base_header"
  if [[ $tool == velm ]]; then
    compiles=$("$velm" main.c /2/N </dev/null | grep -c '^ Compiling:') || true
  else
    compiles=$(ninja -n | grep -c '^\[') || true
    compiles=$((compiles - 1)) # the link
  fi
  touch -r main.c "$base_header"
  ((compiles == modules)) ||
    fail "$tool: $compiles of $modules modules out of date after $base_header was touched"
done
cd "$project/velm" && check_velm_noop "the no-op after the header check"
cd "$project/ninja" && [[ $(ninja -n) == "ninja: no work to do." ]] ||
  fail "ninja -n does not find the project up to date after the header check"

echo "Timing the no-ops, $runs runs each in $rounds rounds..."
per_round=$(((runs + rounds - 1) / rounds))
rm -f "$BENCH_OUT"/depheavy-*.times
for ((round = 1; round <= rounds; round++)); do
  order=(velm ninja)
  ((round % 2)) || order=(ninja velm)
  for tool in "${order[@]}"; do
    cd "$project/$tool"
    if [[ $tool == velm ]]; then
      time_command "depheavy-velm-$round" "$per_round" null "$velm" main.c /2 || fail "velm failed"
    else
      time_command "depheavy-ninja-$round" "$per_round" null ninja -n || fail "ninja -n failed"
    fi
  done
done
bench_summary "$BENCH_OUT"/depheavy-velm-[0-9]*.times
velm_median=$TIME_MEDIAN_MS velm_mean=$TIME_MEAN_MS
bench_summary "$BENCH_OUT"/depheavy-ninja-[0-9]*.times
ninja_median=$TIME_MEDIAN_MS ninja_mean=$TIME_MEAN_MS
cd "$project/velm"
velm_kb=$(median_peak_kb depheavy-velm-memory no_preparation "$velm" main.c /2)
check_velm_noop "the no-op after the memory runs"
cd "$project/ninja"
ninja_kb=$(median_peak_kb depheavy-ninja-memory no_preparation ninja -n)

# The file that is not a log: written afresh before every run, since velm
# replaces it with a log of its own.
cd "$junk_project/velm"
check_velm_noop "the small project"
junk_lines() {
  # yes ends by SIGPIPE once head has what it wants.
  (yes "This line comes from another program's output, not from a make tool." || :) |
    head -c "$((junk_mb * 1024 * 1024))" >.velm_log
}
junk_one_line() {
  rm -f .velm_log
  truncate -s "$((junk_mb * 1024 * 1024))" .velm_log
}
declare -A junk_kb junk_ms
for kind in lines one_line; do
  echo "velm on a .velm_log of $junk_mb MB that is not a log ($kind)..."
  junk_kb[$kind]=$(median_peak_kb "depheavy-junk-$kind" "junk_$kind" "$velm" main.c /2)
  "junk_$kind"
  start=$(bench_now_us)
  check_velm_noop "the no-op over a $junk_mb MB .velm_log ($kind)"
  junk_ms[$kind]=$(awk -v us="$(($(bench_now_us) - start))" 'BEGIN { printf "%.1f", us / 1000 }')
  [[ $(stat -c %s .velm_log) -lt $((1024 * 1024)) ]] || fail "velm did not replace the $junk_mb MB file"
done

if [[ -z ${KEEP:-} ]]; then
  rm -rf "$project" "$junk_project"
fi

missed=0
# judge LABEL NUMERATOR DENOMINATOR LIMIT [UNIT]: the ratio and its verdict.
judge() {
  local ratio verdict=within
  ratio=$(bench_ratio "$2" "$3")
  if awk -v r="$ratio" -v l="$4" 'BEGIN { exit !(r > l) }'; then
    verdict=MISSED
    missed=1
  fi
  printf '  %-40s %8s   (target: at most %s; %s)\n' "$1" "$ratio" "$4" "$verdict"
}
echo
echo "Depfile-heavy benchmark: $(bench_machine)"
echo "Project: $modules modules, $per_module of $headers headers each ($core read by all)," \
  "up to date; no-ops timed with $(bench_timer_name), $((per_round * rounds)) runs each in $rounds rounds"
printf '  %-40s %12s bytes\n' ".velm_log after velm's first no-op" "$velm_log_bytes" \
  ".ninja_deps after ninja's build" "$ninja_deps_bytes"
printf '  %-40s %12s ms (one run, no target)\n' "velm's first no-op (reads the depfiles)" "$first_noop_ms"
printf '  %-40s median %9s ms   mean %9s ms   peak %8s kB\n' \
  "velm main.c /2" "$velm_median" "$velm_mean" "$velm_kb" \
  "ninja -n" "$ninja_median" "$ninja_mean" "$ninja_kb"
for kind in lines one_line; do
  printf '  %-40s peak %8s kB, %s ms (one run)\n' "velm, $junk_mb MB non-log .velm_log ($kind)" \
    "${junk_kb[$kind]}" "${junk_ms[$kind]}"
done
judge ".velm_log / .ninja_deps" "$velm_log_bytes" "$ninja_deps_bytes" 1.5
judge "no-op: velm / ninja -n (medians)" "$velm_median" "$ninja_median" 0.5
judge "peak memory: velm / ninja -n" "$velm_kb" "$ninja_kb" 1
for kind in lines one_line; do
  judge "non-log file ($kind): peak / 64 MB" "${junk_kb[$kind]}" 65536 1
done
exit "$missed"
