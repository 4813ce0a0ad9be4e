#!/usr/bin/env bash
# Checks that every C++ file of src/, tests/, fuzz/ and bench/ is formatted as
# the .clang-format at the top says; names each file that is not. To format
# one: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

format="$(command -v clang-format-14 || command -v clang-format)"
echo "== clang-format --dry-run over src/, tests/, fuzz/ and bench/"
git ls-files -z -- 'src/*' 'tests/*' 'fuzz/*' 'bench/*' |
  grep -zE '\.(cpp|h)$' |
  xargs -0 "$format" --dry-run -Werror --style=file
echo "clang-format: every file as the house style has it"
