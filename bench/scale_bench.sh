#!/usr/bin/env bash
# Benchmark of velm on large projects, whole process: C programs of 1,000 and
# 10,000 small modules in one folder (make_scale_project.py), each module
# including 10 of 50 shared headers, built by velm, ninja and make with the
# same commands (`cc -c -MMD -O0 mNNNNN.c -o mNNNNN.o`, the link
# `cc OBJECTS -o main.EXE`, velm's through velm-link). For each size it
# times, in the same run:
#   - a no-op after a build: `velm main.c /2`, `ninja -n`, `make -q`, on all
#     cores and with velm and ninja both pinned to two (taskset -c 0,1)
#                                     target: velm at most 0.5 of ninja -n at
#                                     1,000; from 10,000 at most 0.3 on all
#                                     cores, at most 0.5 on two
#   - a first build from clean (no objects, no depfiles, no build logs) and
#     a full rebuild (`velm main.c /2/F/JN`; ninja after touching every
#     source; `make -B -j N`), with N jobs each
#                                     target: velm at most 1.0 of ninja at
#                                     1,000, at most 1.05 above
#   - a build after touching h00.h, which exactly a fifth of the modules
#     include; each tool must rebuild exactly those modules and relink
#                                     target: velm at most 1.05 of ninja
#   - velm's first no-op right after each timed first build and full
#     rebuild (whose compiles wrote the depfiles), against the no-op after it
#                                     target at 10,000: at most 1.1 times it
#   - the peak memory (maximum resident set size) of the no-op and of the
#     first build, of the tool's own process (its compilers and linker are
#     not counted)                    target from 10,000: velm at most 0.75 of ninja's
# and across the sizes the growth of velm's no-op: largest size's median
# over the smallest's, target at most 1.2 times the ratio of the sizes (12
# for 10,000 against 1,000).
#
# Then, no-ops alone on projects written as if built (make_prebuilt.c:
# empty sources and objects, the depfiles cc would write, file times in
# order), too large to build with cc here:
#   - 100,000 modules, velm against ninja (ninja's copy is built once by a
#     compile that hands it the prepared depfile, to fill .ninja_deps), all
#     cores and two, with the no-op and peak memory targets of 10,000;
#   - 1,000,000 modules, velm alone    target: no-op at most 1.2 s, peak
#                                      memory at most 800 MB
# Those two projects are removed once measured.
#
# Every tool is checked to do its job before it is timed: a first build
# gives a program that prints the expected sum, a no-op finds nothing to
# do, a touch of h00.h rebuilds exactly its includers. Each timed build is
# checked again afterwards (the objects it wrote, the program). Exits 1
# when velm misses a target, 2 when a tool does not do its job.
#
# Environment:
#   SIZES         module counts built with cc, default "1000 10000"
#   NOOP_SIZES    module counts timed as no-ops alone, default "100000"
#   TOOLS         the tools to run, default "velm ninja make"; targets need
#                 velm and ninja (make is left out of NOOP_SIZES)
#   JOBS          compiles at once for every tool, default nproc
#   BUILD_ROUNDS  rounds of first builds and of full rebuilds, default 3
#   TOUCH_ROUNDS  rounds of header-touch builds, default 5
#   NOOP_RUNS     timed no-op runs of each tool and size, default 100, in
#   NOOP_ROUNDS   rounds, default 10 (BENCH_WARMUP, default 3, per round)
#   LARGE_NOOP_RUNS  the same for NOOP_SIZES, default 20
#   PIN_CPUS      the cores of the pinned no-ops, default 0,1 (empty: none)
#   MEMORY_RUNS   no-op runs measured for peak memory (median), default 3
#   BIG_ENTRIES   modules of velm's largest prebuilt project, default
#                 1000000 (0: skipped); BIG_RUNS its timed runs, default 5
#   BENCH_NO_HYPERFINE as in timing.sh.
# In every round the tools take turns (each round starting with another),
# so that a change of the machine's load meets all of them.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
read -r -a sizes <<<"${SIZES:-1000 10000}"
read -r -a noop_sizes <<<"${NOOP_SIZES-100000}"
read -r -a tools <<<"${TOOLS:-velm ninja make}"
jobs=${JOBS:-$(nproc)}
build_rounds=${BUILD_ROUNDS:-3}
touch_rounds=${TOUCH_ROUNDS:-5}
noop_runs=${NOOP_RUNS:-100}
noop_rounds=${NOOP_ROUNDS:-10}
noop_warmup=${BENCH_WARMUP:-3}
memory_runs=${MEMORY_RUNS:-3}
large_noop_runs=${LARGE_NOOP_RUNS:-20}
pin_cpus=${PIN_CPUS-0,1}
big_entries=${BIG_ENTRIES:-1000000}
big_runs=${BIG_RUNS:-5}
hot_header=h00.h
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"

fail() {
  echo "$*" >&2
  exit 2
}
uses() { [[ " ${tools[*]} " == *" $1 "* ]]; }

((${#sizes[@]} > 0)) || fail "SIZES names no size"
for n in "${sizes[@]}" "${noop_sizes[@]}"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || fail "SIZES, NOOP_SIZES: $n is not a module count"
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

if uses velm || ((big_entries > 0)) || ((${#noop_sizes[@]} > 0)); then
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
make_prebuilt="$BENCH_OUT/make_prebuilt"
cc -O2 -o "$make_prebuilt" "$bench_dir/make_prebuilt.c" || fail "cannot build make_prebuilt.c"
rm -f "$BENCH_OUT"/scale-*.times "$BENCH_OUT"/scale-*.json "$BENCH_OUT"/scale-*.log
# The C writer of prebuilt projects must write what the Python one does.
rm -rf "$BENCH_OUT/scale-agree"
python3 "$bench_dir/make_scale_project.py" "$BENCH_OUT/scale-agree/python" 1234 --prebuilt
rm "$BENCH_OUT/scale-agree/python/includers.txt"
"$make_prebuilt" "$BENCH_OUT/scale-agree/c" 1234 || fail "make_prebuilt failed"
diff -r "$BENCH_OUT/scale-agree/python" "$BENCH_OUT/scale-agree/c" >/dev/null ||
  fail "make_prebuilt.c does not write what make_scale_project.py --prebuilt writes"
[[ $(cd "$BENCH_OUT/scale-agree/python" && find . -type f -printf '%P %T@\n' | sort) == \
  $(cd "$BENCH_OUT/scale-agree/c" && find . -type f -printf '%P %T@\n' | sort) ]] ||
  fail "make_prebuilt.c sets other file times than make_scale_project.py --prebuilt"
rm -rf "$BENCH_OUT/scale-agree"

# The pinned no-ops: this shell is moved to the cores of PIN_CPUS, so the
# timer and the tool it starts run there, and moved back after.
all_cpus=$(taskset -pc $$ | sed 's/.*: //')
pin_shell() { taskset -pc "$pin_cpus" $$ >/dev/null; }
unpin_shell() { taskset -pc "$all_cpus" $$ >/dev/null; }
if [[ -n $pin_cpus ]]; then
  command -v taskset >/dev/null 2>&1 || fail "taskset is not installed (Debian package util-linux)"
  pinned_count=$(taskset -c "$pin_cpus" nproc) || fail "PIN_CPUS: cannot pin to $pin_cpus"
fi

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
      [[ $tool == velm ]] && time_noops_after_build "$kind" "$round"
    fi
    rm -f "$marker"
  done
}

# velm's first no-op right after a build (in the current directory), then
# the second; neither may write an object nor the program.
time_noops_after_build() {
  local kind=$1 round=$2 marker run
  marker=$(mktemp -p "$project")
  commands velm noop
  for run in 1 2; do
    BENCH_WARMUP=0 time_command "scale-$modules-velm-noopafter$run-$round${kind:0:2}" 1 null \
      "${cmd[@]}" || fail "velm: the no-op after its $kind build failed"
  done
  [[ -z $(find . -maxdepth 1 \( -name '*.o' -o -name main.EXE \) -newer "$marker" -print -quit) ]] ||
    fail "velm: a no-op after its $kind build wrote an object or the program"
  rm -f "$marker"
}

median_of() { # median of the runs of labels scale-$modules-$1-$2-*
  bench_summary "$BENCH_OUT/scale-$modules-$1-$2"-[0-9]*.times
  echo "$TIME_MEDIAN_MS"
}

# The no-ops of the tools given, RUNS of each in noop_rounds rounds that
# take turns: on all cores, then (velm and ninja) pinned to PIN_CPUS.
time_noops() {
  local runs=$1 round tool pinned
  shift
  local -a tools_now=("$@") pinned_tools=()
  for tool in "${tools_now[@]}"; do [[ $tool == make ]] || pinned_tools+=("$tool"); done
  local per_round=$(((runs + noop_rounds - 1) / noop_rounds))
  for tool in "${tools_now[@]}"; do (cd "$project/$tool" && check_noop "$tool"); done
  export BENCH_WARMUP=$noop_warmup
  for pinned in no yes; do
    local -a timed=("${tools_now[@]}")
    if [[ $pinned == yes ]]; then
      [[ -n $pin_cpus && ${#pinned_tools[@]} -gt 0 ]] || continue
      timed=("${pinned_tools[@]}")
      echo "Timing no-ops at $modules modules on cores $pin_cpus, $((per_round * noop_rounds)) runs each..."
      pin_shell
    else
      echo "Timing no-ops at $modules modules, $((per_round * noop_rounds)) runs each in $noop_rounds rounds..."
    fi
    for ((round = 1; round <= noop_rounds; round++)); do
      for tool in "${timed[@]:round % ${#timed[@]}}" "${timed[@]:0:round % ${#timed[@]}}"; do
        cd "$project/$tool"
        commands "$tool" noop
        time_command "scale-$modules-$tool-noop$([[ $pinned == yes ]] && echo 2)-$round" \
          "$per_round" null "${cmd[@]}" || fail "$tool: ${cmd[*]} failed"
      done
    done
    [[ $pinned == yes ]] && unpin_shell
  done
  for tool in "${tools_now[@]}"; do
    result[$modules:$tool:noop]=$(median_of "$tool" noop)
    [[ -n $pin_cpus && $tool != make ]] && result[$modules:$tool:noop2]=$(median_of "$tool" noop2)
  done
  return 0
}

# The median peak memory of MEMORY_RUNS no-ops of each tool given. No
# command runs in a no-op, so /usr/bin/time's figure is the tool's own.
noop_memory() {
  local tool i
  for tool in "$@"; do
    cd "$project/$tool"
    commands "$tool" noop
    local -a kb=()
    for ((i = 0; i < memory_runs; i++)); do
      /usr/bin/time -f %M -o "$BENCH_OUT/scale-$modules-$tool-noop.kb" "${cmd[@]}" \
        </dev/null >/dev/null 2>&1 || fail "$tool: ${cmd[*]} failed"
      kb+=("$(tail -n 1 "$BENCH_OUT/scale-$modules-$tool-noop.kb")")
    done
    result[$modules:$tool:noop-kb]=$(printf '%s\n' "${kb[@]}" | sort -n | sed -n "$(((memory_runs + 1) / 2))p")
    check_noop "$tool"
  done
}

# Results, by "size:tool:measure".
declare -A result
missed=0
timer=$(bench_timer_name)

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

  time_noops "$noop_runs" "${tools[@]}"
  noop_memory "${tools[@]}"
  result[$modules:velm:noopafter1]=$(median_of velm noopafter1)
  result[$modules:velm:noopafter2]=$(median_of velm noopafter2)
done

# No-ops alone: velm and ninja on projects written as if built.
noop_tools=()
for tool in velm ninja; do uses "$tool" && noop_tools+=("$tool"); done
for modules in "${noop_sizes[@]}"; do
  ((${#noop_tools[@]} > 0)) || break
  project="$BENCH_OUT/scale-prebuilt-$modules"
  echo "Writing $modules modules as if built to $project..."
  rm -rf "$project"
  mkdir -p "$project"
  "$make_prebuilt" "$project/velm" "$modules" "$project/ninja" || fail "make_prebuilt failed"
  if uses ninja; then
    echo "Building ninja's copy once, to fill .ninja_deps..."
    cd "$project/ninja"
    run_logged ninja-prebuilt-build ninja -j "$jobs"
    check_noop ninja
  fi
  if uses velm; then
    cd "$project/velm"
    echo "velm's first no-op (reads the $modules depfiles)..."
    BENCH_WARMUP=0 time_command "scale-$modules-velm-firstnoop-1" 1 null "$velm" main.c /2 ||
      fail "velm's first no-op failed at $modules modules"
    result[$modules:velm:firstnoop]=$(median_of velm firstnoop)
    check_noop velm
  fi
  time_noops "$large_noop_runs" "${noop_tools[@]}"
  noop_memory "${noop_tools[@]}"
  cd "$BENCH_OUT"
  rm -rf "$project"
done

# The largest project: velm alone, written as if built, removed after.
if ((big_entries > 0)); then
  big="$BENCH_OUT/scale-big-$big_entries"
  echo "Writing $big_entries modules, as if built, to $big..."
  rm -rf "$big"
  start=$(bench_now_us)
  "$make_prebuilt" "$big" "$big_entries" || fail "make_prebuilt failed"
  big_write_s=$(awk -v us="$(($(bench_now_us) - start))" 'BEGIN { printf "%.0f", us / 1e6 }')
  big_disk=$(du -sm "$big" | cut -f1)
  cd "$big"
  modules=$big_entries
  BENCH_WARMUP=0 time_command "scale-big-$big_entries-velm-firstnoop" 1 null "$velm" main.c /2 ||
    fail "velm's first no-op failed on the largest project"
  big_first_median=$TIME_MEDIAN_MS
  check_noop velm
  BENCH_WARMUP=1 time_command "scale-big-$big_entries-velm-noop" "$big_runs" null "$velm" main.c /2 ||
    fail "velm main.c /2 failed on the largest project"
  big_median=$TIME_MEDIAN_MS
  kb=()
  for ((i = 0; i < memory_runs; i++)); do
    /usr/bin/time -f %M -o "$BENCH_OUT/scale-big-velm-noop.kb" "$velm" main.c /2 </dev/null >/dev/null ||
      fail "velm main.c /2 failed on the largest project"
    kb+=("$(tail -n 1 "$BENCH_OUT/scale-big-velm-noop.kb")")
  done
  big_kb=$(printf '%s\n' "${kb[@]}" | sort -n | sed -n "$(((memory_runs + 1) / 2))p")
  check_noop velm
  cd "$BENCH_OUT"
  echo "Removing $big..."
  rm -rf "$big"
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
row() { printf '  %-30s %10s %10s %10s %10s %10s  %-8s %s\n' "$@"; }
# The table of one size: the measures given, velm against ninja and make.
size_table() {
  local measure label limit v n m against_make target
  row "" velm ninja make velm/ninja velm/make target ""
  for measure in "$@"; do
    limit=
    case $measure in
      noop) label="no-op, all cores" limit=0.5
        ((modules >= 10000)) && limit=0.3 ;;
      noop2) label="no-op, $pinned_count cores ($pin_cpus)"
        ((modules >= 10000)) && limit=0.5 ;;
      first) label="first build" limit=1.05
        ((modules <= 1000)) && limit=1.0 ;;
      full) label="full rebuild" limit=1.05
        ((modules <= 1000)) && limit=1.0 ;;
      touch) label="touch $hot_header, build" limit=1.05 ;;
      noop-kb) label="peak memory, no-op" ;;
      first-kb) label="peak memory, first build" ;;
    esac
    [[ $measure == *-kb ]] && ((modules >= 10000)) && limit=0.75
    v=$(value "$modules:velm:$measure") n=$(value "$modules:ninja:$measure") m=$(value "$modules:make:$measure")
    verdict "$v" "$m" ""
    against_make=$ratio
    verdict "$v" "$n" "$limit"
    target=-
    [[ -n $limit ]] && target="<= $limit"
    row "$label" "$v" "$n" "$m" "$ratio" "$against_make" "$target" "${judged}"
    if [[ $measure == first-kb ]]; then
      row "  the same, with its children" "$(value "$modules:velm:first-all-kb")" \
        "$(value "$modules:ninja:first-all-kb")" "$(value "$modules:make:first-all-kb")" "" "" "" ""
    fi
  done
}
echo
echo "Scale benchmark: $(bench_machine)"
echo "Timed with $timer; $jobs jobs; builds: $build_rounds rounds, header touch: $touch_rounds rounds," \
  "no-ops: $noop_runs runs in $noop_rounds rounds ($large_noop_runs from 100,000 modules on);" \
  "medians in ms, peak memory in kB"
measures=(noop)
[[ -n $pin_cpus ]] && measures+=(noop2)
largest=${sizes[0]} smallest=${sizes[0]}
for modules in "${sizes[@]}"; do
  ((modules > largest)) && largest=$modules
  ((modules < smallest)) && smallest=$modules
done
for modules in "${sizes[@]}"; do
  echo
  echo "$modules modules in bench/out/scale-$modules ($hot_header included by ${result[$modules:includers]})"
  size_table "${measures[@]}" first full touch noop-kb first-kb
  limit=
  ((modules >= 10000)) && limit=1.1
  verdict "$(value "$modules:velm:noopafter1")" "$(value "$modules:velm:noopafter2")" "$limit"
  echo "  velm's first no-op right after a build $(value "$modules:velm:noopafter1") ms," \
    "the second $(value "$modules:velm:noopafter2") ms: $ratio" \
    "(target: ${limit:+<= }${limit:-none}${judged:+: $judged})"
done
for modules in "${noop_sizes[@]}"; do
  ((${#noop_tools[@]} > 0)) || break
  echo
  echo "$modules modules, written as if built (removed after)"
  size_table "${measures[@]}" noop-kb
  echo "  velm's first no-op there (it reads the $modules depfiles): $(value "$modules:velm:firstnoop") ms"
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
  echo "$big_entries modules, written as if built ($big_write_s s to write, $big_disk MB; removed after), velm alone:"
  verdict "$big_median" 1200 1
  echo "  no-op median $big_median ms over $big_runs runs (target <= 1200 ms: $judged)"
  verdict "$big_kb" 819200 1
  echo "  peak memory $big_kb kB (target <= 800 MB, 819200 kB: $judged)"
  echo "  the first no-op (it reads the $big_entries depfiles): $big_first_median ms"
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
