#!/usr/bin/env bash
# Benchmark of a build of very many modules, whole process: 150,000 empty
# modules in one folder (make_big_build.py), compiled by a stand-in compiler
# that costs next to nothing (trivial_cc.c: it writes the object and its
# depfile) and linked by the real velm-link, whose $CC is a stand-in driver
# (fake_link_driver.c) that takes @FILE arguments as GCC does and checks
# that it was given every object, in order, before it writes the program.
# `velm main.c /2/JN` (N = nproc) builds from clean; it passes when velm
# completes, every object and main.EXE are written, no VELM.RSP is left, and
# the no-op after it compiles and links nothing. The build and the two
# no-ops after it are timed (one run each; no time target). Prints PASS or
# FAIL; exits 2 on a failure, 0 otherwise.
#
# Environment: MODULES (default 150000); JOBS (default nproc); KEEP=1 keeps
# the project (about 450,000 files, 600 MB) in bench/out/, else it is
# removed at the end.
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$bench_dir")
source "$bench_dir/timing.sh"
modules=${MODULES:-150000}
jobs=${JOBS:-$(nproc)}
BENCH_OUT="$bench_dir/out"
mkdir -p "$BENCH_OUT"
project="$BENCH_OUT/big-build"

verdict_fail() {
  echo "$*" >&2
  echo
  echo "Big-build benchmark: $(bench_machine)"
  echo "  $modules modules, velm main.c /2/J$jobs: FAIL ($*)"
  [[ -n ${KEEP:-} ]] || rm -rf "$project"
  exit 2
}

echo "Building velm and velm-link (release preset)..."
(cd "$repo" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target velm velm-link >/dev/null) || verdict_fail "cannot build velm"
velm="$repo/build/release/velm"
tools="$BENCH_OUT/big-build-tools"
mkdir -p "$tools"
cc -O2 -static -o "$tools/trivial_cc" "$bench_dir/trivial_cc.c" || verdict_fail "cannot build trivial_cc.c"
cc -O2 -o "$tools/fake_link_driver" "$bench_dir/fake_link_driver.c" ||
  verdict_fail "cannot build fake_link_driver.c"
export PATH="$tools:$repo/build/release:$PATH"
export CC="$tools/fake_link_driver"

rm -rf "$project"
echo "Writing $modules modules to $project..."
python3 "$bench_dir/make_big_build.py" "$project" "$modules"
cd "$project"
export FAKE_LINK_EXPECT="$project/objects.txt"

# ms_since START_US: milliseconds since a bench_now_us reading.
ms_since() { awk -v us="$(($(bench_now_us) - $1))" 'BEGIN { printf "%.0f", us / 1000 }'; }

echo "Building with velm main.c /2/J$jobs..."
log="$BENCH_OUT/big-build.log"
start=$(bench_now_us)
if ! "$velm" main.c "/2/J$jobs" </dev/null >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  # The stand-ins' and velm-link's own words say what went wrong.
  cause=$(grep -m 1 -E '^(velm-link|fake_link_driver|trivial_cc):' "$log" || tail -n 1 "$log")
  verdict_fail "velm main.c /2/J$jobs failed after $(ms_since "$start") ms: $cause (log: $log)"
fi
build_ms=$(ms_since "$start")
grep -q "Make completed" "$log" || verdict_fail "velm did not complete the build (log: $log)"
objects=$(find . -maxdepth 1 -name '*.o' | wc -l)
((objects == modules)) || verdict_fail "$objects of $modules objects written"
[[ $(cat main.EXE 2>/dev/null) == "linked $modules objects" ]] ||
  verdict_fail "main.EXE was not linked from every object"
[[ ! -e VELM.RSP ]] || verdict_fail "velm left VELM.RSP behind"

noop_ms=()
for run in first second; do
  start=$(bench_now_us)
  output=$("$velm" main.c /2 </dev/null) || verdict_fail "the $run no-op failed: ${output:0:2000}"
  noop_ms+=("$(ms_since "$start")")
  [[ $output == *"Make completed"* && $output != *Compiling* && $output != *Linking* ]] ||
    verdict_fail "the $run no-op after the build did something: ${output:0:2000}"
done

[[ -n ${KEEP:-} ]] || rm -rf "$project"
echo
echo "Big-build benchmark: $(bench_machine)"
echo "  $modules modules, trivial_cc, velm-link with a checking driver as CC, $jobs jobs; one run each"
printf '  %-44s %8s ms\n' "velm main.c /2/J$jobs from clean" "$build_ms" \
  "first no-op after it" "${noop_ms[0]}" "second no-op" "${noop_ms[1]}"
echo "  PASS: every object compiled and handed to the link driver"
