# Timing shared by the benchmarks (sourced, not run): one command run warm
# many times, its median and mean wall time. hyperfine when it is installed,
# with its JSON kept in the output folder; else a plain loop.
#
#   time_command LABEL RUNS SINK COMMAND [ARGUMENTS...]
#
# SINK is where the command's standard output goes: "null" for /dev/null, or
# "pipe" (hyperfine reads it through a pipe, the loop writes it to a scratch
# file): GNU grep stops at its first match when its output is /dev/null.
# Sets TIME_MEDIAN_MS and TIME_MEAN_MS, and leaves every run's time in
# milliseconds, one a line, in $BENCH_OUT/LABEL.times. A command that fails
# stops the benchmark. BENCH_WARMUP (default 3) sets the untimed runs before; setting
# BENCH_NO_HYPERFINE=1 times with the loop even where hyperfine is there.
# After bench_use_spawn_timer, every command is timed by spawn_timer.c
# instead (posix_spawn, no shell, no loop of bash's): the no-op benchmarks
# time processes of a millisecond, where a bash loop's fork weighs.

# Builds velm with the release preset of the repository at $1 and sets VELM
# to the binary.
bench_build_velm() {
  echo "Building velm (release preset)..."
  (cd "$1" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target velm >/dev/null)
  VELM="$1/build/release/velm"
}

# Builds spawn_timer.c into the output folder and times every later
# time_command with it.
bench_use_spawn_timer() {
  BENCH_SPAWN_TIMER="$BENCH_OUT/spawn_timer"
  "${CC:-cc}" -O2 -o "$BENCH_SPAWN_TIMER" "$(dirname "${BASH_SOURCE[0]}")/spawn_timer.c" || {
    echo "cannot build spawn_timer.c" >&2
    exit 2
  }
}

# Which timer time_command uses, for the reports.
bench_timer_name() {
  if [[ -n ${BENCH_SPAWN_TIMER:-} ]]; then
    echo "spawn_timer.c (posix_spawn)"
  elif bench_have_hyperfine; then
    echo "hyperfine --shell=none"
  else
    echo "a bash loop"
  fi
}

bench_have_hyperfine() {
  [[ -z ${BENCH_NO_HYPERFINE:-} ]] && command -v hyperfine >/dev/null 2>&1
}

# The wall clock in microseconds: bash's own clock where it has one, so the
# loop does not start a process of its own between the runs it times.
bench_now_us() {
  if [[ -n ${EPOCHREALTIME:-} ]]; then
    local now=${EPOCHREALTIME//[!0-9]/}
    echo $((10#$now))
  else
    echo $(($(date +%s%N) / 1000))
  fi
}

time_command() {
  local label=$1 runs=$2 sink=$3
  shift 3
  local warmup=${BENCH_WARMUP:-3}
  if [[ -n ${BENCH_SPAWN_TIMER:-} ]]; then
    local -a pipe_option=()
    [[ $sink == pipe ]] && pipe_option=(-p)
    "$BENCH_SPAWN_TIMER" -w "$warmup" -n "$runs" -t "$BENCH_OUT/$label.times" \
      "${pipe_option[@]}" "$@" >"$BENCH_OUT/$label.log" || {
      cat "$BENCH_OUT/$label.log" >&2
      return 1
    }
    bench_summary "$BENCH_OUT/$label.times"
    return
  fi
  if bench_have_hyperfine; then
    local json="$BENCH_OUT/$label.json" command_line
    command_line=$(printf '%q ' "$@")
    # Its report and warnings go to a log, shown only when it fails.
    if ! hyperfine --shell=none --warmup "$warmup" --runs "$runs" --output="$sink" \
      --export-json "$json" -- "$command_line" >"$BENCH_OUT/$label.log" 2>&1; then
      cat "$BENCH_OUT/$label.log" >&2
      return 1
    fi
    python3 -c '
import json, sys
for seconds in json.load(open(sys.argv[1]))["results"][0]["times"]:
    print("%.4f" % (seconds * 1000))' "$json" >"$BENCH_OUT/$label.times"
    bench_summary "$BENCH_OUT/$label.times"
    return
  fi
  local destination=/dev/null
  [[ $sink == pipe ]] && destination="$BENCH_OUT/$label.output"
  local i start end times=()
  for ((i = 0; i < warmup; i++)); do "$@" >"$destination"; done
  for ((i = 0; i < runs; i++)); do
    start=$(bench_now_us)
    "$@" >"$destination"
    end=$(bench_now_us)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | awk '{ printf "%.4f\n", $1 / 1000 }' >"$BENCH_OUT/$label.times"
  bench_summary "$BENCH_OUT/$label.times"
}

# The median, the mean, the least and the most of the times (milliseconds,
# one a line) in the files given, taken together, into TIME_MEDIAN_MS,
# TIME_MEAN_MS, TIME_MIN_MS and TIME_MAX_MS.
bench_summary() {
  read -r TIME_MEDIAN_MS TIME_MEAN_MS TIME_MIN_MS TIME_MAX_MS < <(cat "$@" | sort -g | awk '
    { t[NR] = $1; sum += $1 }
    END {
      median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%.2f %.2f %.2f %.2f\n", median, sum / NR, t[1], t[NR]
    }')
}

# numerator / denominator to two places.
bench_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# The load average when the benchmark began (timing.sh is sourced first).
BENCH_START_LOAD=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)

bench_machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)," \
    "load average $BENCH_START_LOAD at the start, $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null) at the end"
}
