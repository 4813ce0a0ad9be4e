#!/usr/bin/env bash
# Benchmark of velm on large projects, whole process: C programs of 1,000 and
# 10,000 small modules in one folder (make_scale_project.py), each module
# including 10 of 50 shared headers, built by velm, ninja and make with the
# same commands (`cc -c -MMD -O0 mNNNNN.c -o mNNNNN.o`, the link
# `cc OBJECTS -o main.EXE`, velm's through velm-link). For each size it
# times, in the same run:
#   - a no-op after a build: `velm main.c /2`, `ninja -n`, `make -q`
#                                     target: velm at most 0.5 of ninja -n
#   - a first build from clean (no objects, no depfiles, no build logs) and
#     a full rebuild (`velm main.c /2/F/JN`; ninja after touching every
#     source; `make -B -j N`), with N jobs each
#                                     target: velm at most 1.05 of ninja
#   - a build after touching h00.h, which exactly a fifth of the modules
#     include; each tool must rebuild exactly those modules and relink
#                                     target: velm at most 1.05 of ninja
#   - the peak memory (maximum resident set size) of the no-op and of the
#     first build, of the tool's own process (its compilers and linker are
#     not counted)                    target at the largest size: velm at most ninja's
# and across the sizes the growth of velm's no-op: largest size's median
# over the smallest's, target at most 1.2 times the ratio of the sizes (12
# for 10,000 against 1,000). Last, velm's no-op time and peak memory on a
# script of 100,000 entries (no target), on a project written as if built
# (empty sources and objects, the depfiles cc would write, file times in
# order): nothing there is compiled.
#
# Every tool is checked to do its job before it is timed: a first build
# gives a program that prints the expected sum, a no-op finds nothing to
# do, a touch of h00.h rebuilds exactly its includers. Each timed build is
# checked again afterwards (the objects it wrote, the program). Exits 1
# when velm misses a target, 2 when a tool does not do its job.
#
# Environment:
#   SIZES         module counts, default "1000 10000"
#   TOOLS         the tools to run, default "velm ninja make"; targets need
#                 velm and ninja
#   JOBS          compiles at once for every tool, default nproc
#   BUILD_ROUNDS  rounds of first builds and of full rebuilds, default 3
#   TOUCH_ROUNDS  rounds of header-touch builds, default 5
#   NOOP_RUNS     timed no-op runs of each tool and size, default 100, in
#   NOOP_ROUNDS   rounds, default 10 (BENCH_WARMUP, default 3, per round)
#   MEMORY_RUNS   no-op runs measured for peak memory (median), default 3
#   BIG_ENTRIES   entries of the large script, default 100000 (0: skipped)
#   BIG_RUNS      its timed runs, default 20
#   BENCH_NO_HYPERFINE as in timing.sh.
# In every round the tools take turns (each round starting with another),
# so that a change of the machine's load meets all of them.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
read -r -a sizes <<<"${SIZES:-1000 10000}"
read -r -a tools <<<"${TOOLS:-velm ninja make}"
jobs=${JOBS:-$(nproc)}
build_rounds=${BUILD_ROUNDS:-3}
touch_rounds=${TOUCH_ROUNDS:-5}
noop_runs=${NOOP_RUNS:-100}
noop_rounds=${NOOP_ROUNDS:-10}
noop_warmup=${BENCH_WARMUP:-3}
memory_runs=${MEMORY_RUNS:-3}
big_entries=${BIG_ENTRIES:-100000}
big_runs=${BIG_RUNS:-20}
hot_header=h00.h
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"

fail() {
  echo "$*" >&2
  exit 2
}
uses() { [[ " ${tools[*]} " == *" $1 "* ]]; }

((${#sizes[@]} > 0)) || fail "SIZES names no size"
for n in "${sizes[@]}"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || fail "SIZES: $n is not a module count"
done
for tool in "${tools[@]}"; do
  [[ $tool == velm || $tool == ninja || $tool == make ]] || fail "TOOLS: unknown tool $tool"
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || fail "JOBS: $jobs is not a job count"
command -v cc >/dev/null 2>&1 || fail "cc is not installed"
command -v python3 >/dev/null 2>&1 || fail "python3 is not installed"
[[ -x /usr/bin/time ]] || fail "/usr/bin/time is not installed (Debian package time)"
for tool in ninja make; do
  if uses "$tool"; then command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"; fi
done

if uses velm || ((big_entries > 0)); then
  echo "Building velm and velm-link (release preset)..."
  (cd "$repo" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target velm velm-link >/dev/null) || fail "cannot build velm"
  velm="$repo/build/release/velm"
  # The script's linker line is velm-link, found on PATH.
  export PATH="$repo/build/release:$PATH"
fi
# velm-link links with $CC: the same cc as ninja's and make's link.
export CC=cc
unset MAKEFLAGS MFLAGS MAKELEVEL
peak_rss="$BENCH_OUT/peak_rss"
cc -O2 -o "$peak_rss" "$bench_dir/peak_rss.c" || fail "cannot build peak_rss.c"
rm -f "$BENCH_OUT"/scale-*.times "$BENCH_OUT"/scale-*.json "$BENCH_OUT"/scale-*.log

# The commands, by tool and kind of run. A header-touch build is a plain
# build; ninja's full rebuild is a plain build after every source is touched.
commands() {
  local tool=$1 kind=$2
  case $tool:$kind in
    velm:build) cmd=("$velm" main.c "/2/J$jobs") ;;
    velm:full) cmd=("$velm" main.c "/2/F/J$jobs") ;;
    velm:noop) cmd=("$velm" main.c /2) ;;
    ninja:build | ninja:full) cmd=(ninja -j "$jobs") ;;
    ninja:noop) cmd=(ninja -n) ;;
    make:build) cmd=(make -j "$jobs") ;;
    make:full) cmd=(make -B -j "$jobs") ;;
    make:noop) cmd=(make -q) ;;
  esac
}

# Everything a build leaves: objects, depfiles, the program, the tools' logs.
clean_project() {
  find . -maxdepth 1 \( -name '*.o' -o -name '*.d' \) -delete
  rm -f main.EXE VELM.RSP .ninja_log .ninja_deps .velm_log
}

# The number of lines of $1 (0 when it is empty).
count_lines() {
  if [[ -z $1 ]]; then echo 0; else printf '%s\n' "$1" | wc -l; fi
}

# The objects newer than file $1, sorted, one a line.
objects_newer_than() {
  find . -maxdepth 1 -name '*.o' -newer "$1" -printf '%f\n' | LC_ALL=C sort
}

# After a build in the current directory that began after file $1 was
# written: $2 is "all" when every module must have been compiled, else the
# file listing the objects that must have been, and no others.
check_built() {
  local marker=$1 expected=$2 label=$3 rebuilt
  rebuilt=$(objects_newer_than "$marker")
  if [[ $expected == all ]]; then
    [[ $(count_lines "$rebuilt") == "$modules" ]] ||
      fail "$label: $(count_lines "$rebuilt") of $modules objects written"
  else
    [[ $rebuilt == "$(LC_ALL=C sort "$expected")" ]] ||
      fail "$label: rebuilt $(count_lines "$rebuilt") objects, not exactly the" \
        "$(wc -l <"$expected") that include $hot_header"
  fi
  [[ main.EXE -nt $marker ]] || fail "$label: main.EXE was not linked"
  [[ $(./main.EXE) == "$(cat expected.txt)" ]] || fail "$label: main.EXE does not print the expected sum"
  [[ ! -e VELM.RSP ]] || fail "$label: VELM.RSP left behind"
}

# The tool finds nothing to do in the current directory.
check_noop() {
  local tool=$1 output
  local -a cmd
  commands "$tool" noop
  case $tool in
    velm)
      output=$("${cmd[@]}" </dev/null) || fail "velm main.c /2 failed at $modules modules: $output"
      [[ $output == *"Make completed"* && $output != *Compiling* && $output != *Linking* ]] ||
        fail "velm main.c /2 did not find $modules modules up to date: $output"
      [[ ! -e VELM.RSP ]] || fail "velm left VELM.RSP behind"
      ;;
    ninja)
      output=$(ninja -n) || fail "ninja -n failed at $modules modules"
      [[ $output == "ninja: no work to do." ]] ||
        fail "ninja -n did not find $modules modules up to date: ${output:0:2000}"
      ;;
    make)
      make -q >/dev/null 2>&1 || fail "make -q did not find $modules modules up to date"
      ;;
  esac
}

# A tool's run whose output is checked elsewhere; a failure shows its log.
run_logged() {
  local label=$1 log="$BENCH_OUT/scale-$modules-$1.log"
  shift
  if ! "$@" </dev/null >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    fail "$label failed at $modules modules (log: $log)"
  fi
}

# Before anything is timed, in each tool's own copy of the project: a first
# build from clean (its peak memory measured on the way), a no-op, a build
# after h00.h is touched, a no-op again.
check_tool() {
  local tool=$1 marker
  cd "$project/$tool"
  clean_project
  marker=$(mktemp -p "$project")
  commands "$tool" build
  run_logged "$tool-first-check" /usr/bin/time -f %M -o "$BENCH_OUT/scale-$modules-$tool-first.all-kb" \
    "$peak_rss" "$BENCH_OUT/scale-$modules-$tool-first.own-kb" "${cmd[@]}"
  check_built "$marker" all "$tool's first build"
  check_noop "$tool"
  touch "$hot_header"
  run_logged "$tool-touch-check" "${cmd[@]}"
  check_built "$hot_header" includers.txt "$tool's build after touching $hot_header"
  check_noop "$tool"
  rm -f "$marker"
}

# One timed build of each tool, in turns, in round $2 of kind $1 (first,
# full, touch); each is checked after it.
time_build_round() {
  local kind=$1 round=$2 tool marker label
  local -a order=("${tools[@]:round % ${#tools[@]}}" "${tools[@]:0:round % ${#tools[@]}}")
  for tool in "${order[@]}"; do
    cd "$project/$tool"
    case $kind in
      first) clean_project; commands "$tool" build ;;
      full)
        commands "$tool" full
        if [[ $tool == ninja ]]; then find . -maxdepth 1 -name '*.c' -exec touch {} +; fi
        ;;
      touch) commands "$tool" build ;;
    esac
    marker=$(mktemp -p "$project")
    [[ $kind == touch ]] && touch "$hot_header"
    label="scale-$modules-$tool-$kind-$round"
    time_command "$label" 1 null "${cmd[@]}" || fail "$tool: ${cmd[*]} failed"
    if [[ $kind == touch ]]; then
      check_built "$hot_header" includers.txt "$tool's timed build after touching $hot_header"
    else
      check_built "$marker" all "$tool's timed $kind build"
    fi
    rm -f "$marker"
  done
}

median_of() { # median of the runs of labels scale-$modules-$1-$2-*
  bench_summary "$BENCH_OUT/scale-$modules-$1-$2"-[0-9]*.times
  echo "$TIME_MEDIAN_MS"
}

# Results, by "size:tool:measure".
declare -A result
missed=0
timer=loop
bench_have_hyperfine && timer=hyperfine

for modules in "${sizes[@]}"; do
  project="$BENCH_OUT/scale-$modules"
  echo "Writing $modules modules to $project..."
  rm -rf "$project"
  mkdir -p "$project"
  python3 "$bench_dir/make_scale_project.py" "$project/source" "$modules"
  result[$modules:includers]=$(wc -l <"$project/source/includers.txt")
  for tool in "${tools[@]}"; do cp -a "$project/source" "$project/$tool"; done
  rm -rf "$project/source"

  echo "Checking that each tool builds $modules modules..."
  for tool in "${tools[@]}"; do check_tool "$tool"; done
  for tool in "${tools[@]}"; do
    result[$modules:$tool:first-kb]=$(cat "$BENCH_OUT/scale-$modules-$tool-first.own-kb")
    result[$modules:$tool:first-all-kb]=$(cat "$BENCH_OUT/scale-$modules-$tool-first.all-kb")
  done

  export BENCH_WARMUP=0
  echo "Timing first builds, $build_rounds rounds..."
  for ((round = 1; round <= build_rounds; round++)); do time_build_round first "$round"; done
  echo "Timing full rebuilds, $build_rounds rounds..."
  for ((round = 1; round <= build_rounds; round++)); do time_build_round full "$round"; done
  echo "Timing builds after touching $hot_header, $touch_rounds rounds..."
  for ((round = 1; round <= touch_rounds; round++)); do time_build_round touch "$round"; done
  for tool in "${tools[@]}"; do
    for kind in first full touch; do result[$modules:$tool:$kind]=$(median_of "$tool" "$kind"); done
  done

  echo "Timing no-ops, $noop_runs runs each in $noop_rounds rounds..."
  for tool in "${tools[@]}"; do (cd "$project/$tool" && check_noop "$tool"); done
  export BENCH_WARMUP=$noop_warmup
  per_round=$(((noop_runs + noop_rounds - 1) / noop_rounds))
  for ((round = 1; round <= noop_rounds; round++)); do
    for tool in "${tools[@]:round % ${#tools[@]}}" "${tools[@]:0:round % ${#tools[@]}}"; do
      cd "$project/$tool"
      commands "$tool" noop
      time_command "scale-$modules-$tool-noop-$round" "$per_round" null "${cmd[@]}" ||
        fail "$tool: ${cmd[*]} failed"
    done
  done
  for tool in "${tools[@]}"; do
    result[$modules:$tool:noop]=$(median_of "$tool" noop)
    # No command runs in a no-op, so /usr/bin/time's figure is the tool's own.
    cd "$project/$tool"
    commands "$tool" noop
    kb=()
    for ((i = 0; i < memory_runs; i++)); do
      /usr/bin/time -f %M -o "$BENCH_OUT/scale-$modules-$tool-noop.kb" "${cmd[@]}" \
        </dev/null >/dev/null 2>&1 || fail "$tool: ${cmd[*]} failed"
      kb+=("$(tail -n 1 "$BENCH_OUT/scale-$modules-$tool-noop.kb")")
    done
    result[$modules:$tool:noop-kb]=$(printf '%s\n' "${kb[@]}" | sort -n | sed -n "$(((memory_runs + 1) / 2))p")
    check_noop "$tool"
  done
done

# The large script: velm alone, on a project written as if built.
if ((big_entries > 0)); then
  big="$BENCH_OUT/scale-big-$big_entries"
  echo "Writing a script of $big_entries entries, as if built, to $big..."
  rm -rf "$big"
  python3 "$bench_dir/make_scale_project.py" "$big" "$big_entries" --prebuilt
  cd "$big"
  modules=$big_entries
  check_noop velm
  BENCH_WARMUP=2 time_command "scale-big-$big_entries-velm-noop" "$big_runs" null "$velm" main.c /2 ||
    fail "velm main.c /2 failed on the large script"
  big_median=$TIME_MEDIAN_MS
  kb=()
  for ((i = 0; i < memory_runs; i++)); do
    /usr/bin/time -f %M -o "$BENCH_OUT/scale-big-velm-noop.kb" "$velm" main.c /2 </dev/null >/dev/null ||
      fail "velm main.c /2 failed on the large script"
    kb+=("$(tail -n 1 "$BENCH_OUT/scale-big-velm-noop.kb")")
  done
  big_kb=$(printf '%s\n' "${kb[@]}" | sort -n | sed -n "$(((memory_runs + 1) / 2))p")
  check_noop velm
fi

# The table.
value() { echo "${result[$1]:--}"; }
# verdict NUMERATOR DENOMINATOR LIMIT: the ratio, and whether it is within
# LIMIT; "-" when a figure is missing.
verdict() {
  if [[ $1 == - || $2 == - ]]; then
    ratio=- judged=-
    return
  fi
  ratio=$(bench_ratio "$1" "$2")
  [[ -z $3 ]] && { judged=; return; }
  if awk -v r="$ratio" -v l="$3" 'BEGIN { exit !(r <= l) }'; then
    judged=pass
  else
    judged=FAIL
    missed=1
  fi
}
row() { printf '  %-28s %10s %10s %10s %10s %10s  %-8s %s\n' "$@"; }
echo
echo "Scale benchmark: $(bench_machine)"
echo "Timed with $timer; $jobs jobs; builds: $build_rounds rounds, header touch: $touch_rounds rounds," \
  "no-ops: $noop_runs runs in $noop_rounds rounds; medians in ms, peak memory in kB"
largest=${sizes[0]} smallest=${sizes[0]}
for modules in "${sizes[@]}"; do
  ((modules > largest)) && largest=$modules
  ((modules < smallest)) && smallest=$modules
done
for modules in "${sizes[@]}"; do
  echo
  echo "$modules modules in bench/out/scale-$modules ($hot_header included by ${result[$modules:includers]})"
  row "" velm ninja make velm/ninja velm/make target ""
  for measure in noop first full touch noop-kb first-kb; do
    case $measure in
      noop) label="no-op" limit=0.5 ;;
      first) label="first build" limit=1.05 ;;
      full) label="full rebuild" limit=1.05 ;;
      touch) label="touch $hot_header, build" limit=1.05 ;;
      noop-kb) label="peak memory, no-op" limit= ;;
      first-kb) label="peak memory, first build" limit= ;;
    esac
    [[ $measure == *-kb && $modules == "$largest" ]] && limit=1
    v=$(value "$modules:velm:$measure") n=$(value "$modules:ninja:$measure") m=$(value "$modules:make:$measure")
    verdict "$v" "$m" ""
    against_make=$ratio
    verdict "$v" "$n" "$limit"
    target=-
    [[ -n $limit ]] && target="<= $limit"
    row "$label" "$v" "$n" "$m" "$ratio" "$against_make" "$target" "${judged}"
  done
  row "  the same, with its children" "$(value "$modules:velm:first-all-kb")" \
    "$(value "$modules:ninja:first-all-kb")" "$(value "$modules:make:first-all-kb")" "" "" "" ""
done
if ((largest > smallest)); then
  echo
  limit=$(awk -v a="$largest" -v b="$smallest" 'BEGIN { printf "%.2f", 1.2 * a / b }')
  verdict "$(value "$largest:velm:noop")" "$(value "$smallest:velm:noop")" "$limit"
  echo "No-op growth, $largest modules / $smallest: velm $ratio (target <= $limit: ${judged})," \
    "ninja $(
      verdict "$(value "$largest:ninja:noop")" "$(value "$smallest:ninja:noop")" ""
      echo "$ratio"
    )," \
    "make $(
      verdict "$(value "$largest:make:noop")" "$(value "$smallest:make:noop")" ""
      echo "$ratio"
    )"
fi
if ((big_entries > 0)); then
  echo
  echo "Script of $big_entries entries (written as if built, nothing compiled):" \
    "velm main.c /2 median $big_median ms over $big_runs runs, peak memory $big_kb kB"
fi
echo
if ! uses velm || ! uses ninja; then
  echo "velm or ninja not run: no target judged"
  exit 0
fi
if ((missed)); then
  echo "A TARGET IS MISSED"
  exit 1
fi
echo "Every target met"
