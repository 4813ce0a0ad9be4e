#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for SECONDS seconds (default
# 60): the script fuzzer from the seed scripts in fuzz/corpus, the depfile
# fuzzer from the seed depfiles in fuzz/depfile_corpus, the command log fuzzer
# from the seed logs in fuzz/command_log_corpus. Exits non-zero when
# a fuzzer finds a crash; the input that caused it is left in build/fuzz/.
#
# Usage: tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target velm_script_fuzzer velm_depfile_fuzzer \
  velm_command_log_fuzzer

# New inputs go to a scratch directory, so the seeds in the tree stay as
# they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in script:corpus depfile:depfile_corpus command_log:command_log_corpus; do
  name="${target%%:*}" seeds="fuzz/${target#*:}"
  mkdir -p "$work/$name"
  echo "== velm_${name}_fuzzer, $seconds seconds"
  "build/fuzz/velm_${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/${name}-" "$work/$name" "$seeds"
done
