#!/usr/bin/env bash
# Builds the libFuzzer target (the "fuzz" preset: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for SECONDS seconds (default 60),
# starting from the seed scripts in fuzz/corpus. Exits non-zero when the
# fuzzer finds a crash; the input that caused it is left in build/fuzz/.
#
# Usage: tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target velm_script_fuzzer

# New inputs go to a scratch directory, so the seeds in the tree stay as
# they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/fuzz/velm_script_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ "$work" fuzz/corpus
