# Timing shared by the benchmarks (sourced, not run): one command run warm
# many times, its median and mean wall time. hyperfine when it is installed,
# with its JSON kept in the output folder; else a plain loop.
#
#   time_command LABEL RUNS SINK COMMAND [ARGUMENTS...]
#
# SINK is where the command's standard output goes: "null" for /dev/null, or
# "pipe" (hyperfine reads it through a pipe, the loop writes it to a scratch
# file): GNU grep stops at its first match when its output is /dev/null.
# Sets TIME_MEDIAN_MS and TIME_MEAN_MS. A command that fails stops the
# benchmark. BENCH_WARMUP (default 3) sets the untimed runs before; setting
# BENCH_NO_HYPERFINE=1 times with the loop even where hyperfine is there.

# Builds velm with the release preset of the repository at $1 and sets VELM
# to the binary.
bench_build_velm() {
  echo "Building velm (release preset)..."
  (cd "$1" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target velm >/dev/null)
  VELM="$1/build/release/velm"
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
  if bench_have_hyperfine; then
    local json="$BENCH_OUT/$label.json" command_line
    command_line=$(printf '%q ' "$@")
    # Its report and warnings go to a log, shown only when it fails.
    if ! hyperfine --shell=none --warmup "$warmup" --runs "$runs" --output="$sink" \
      --export-json "$json" -- "$command_line" >"$BENCH_OUT/$label.log" 2>&1; then
      cat "$BENCH_OUT/$label.log" >&2
      return 1
    fi
    read -r TIME_MEDIAN_MS TIME_MEAN_MS < <(python3 -c '
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
print("%.2f %.2f" % (result["median"] * 1000, result["mean"] * 1000))' "$json")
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
  read -r TIME_MEDIAN_MS TIME_MEAN_MS < <(printf '%s\n' "${times[@]}" | sort -n | awk '
    { t[NR] = $1; sum += $1 }
    END {
      median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%.2f %.2f\n", median / 1000, sum / NR / 1000
    }')
}

# numerator / denominator to two places.
bench_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

bench_machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)"
}
