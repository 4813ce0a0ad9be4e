#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy, and of tests/.clang-tidy for the
# tests) over every file of src/ and tests/ in the release build's compile
# database, several files at a time, and fails on any warning.
#
# Usage: tools/tidy.sh    (TIDY_JOBS=N sets how many run at a time)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
cmake --preset release >/dev/null
jobs="${TIDY_JOBS:-$(nproc)}"
tidy="$(command -v clang-tidy-14 || command -v clang-tidy)"
runner="$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The compile commands are GCC's: clang warns of the GCC-only warning options
# in them, which -Werror would make errors.
extra=-extra-arg=-Wno-unknown-warning-option
status=0
echo "== clang-tidy over src/ and tests/, $jobs at a time"
if [ -n "$runner" ]; then
  "$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet "$extra" \
    "^$PWD/(src|tests)/" >"$work/output" 2>&1 || status=$?
else
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
    grep -E "^$PWD/(src|tests)/" | sort -u |
    xargs -P "$jobs" -n 4 "$tidy" -p "$build" --quiet "$extra" >"$work/output" 2>&1 ||
    status=$?
fi

# Each finding once (a header's are told for every file that includes it),
# with the tree's own paths and no colours.
sed -e 's/\x1b\[[0-9;]*m//g' -e "s|^$PWD/||" "$work/output" |
  grep -E '^([^ ]+: )?(warning|error): ' | sort -u >"$work/failing" || true
cp "$work/output" "$build/clang-tidy.log"

if [ -s "$work/failing" ]; then
  cat "$work/failing"
  echo "clang-tidy: $(wc -l <"$work/failing") findings; all it said is in $build/clang-tidy.log"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/output"
  echo "clang-tidy failed (status $status); all it said is in $build/clang-tidy.log"
  exit 1
fi
echo "clang-tidy: no findings"
