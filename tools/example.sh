#!/usr/bin/env bash
# Builds velm and velm-link, makes the bundled example with velm, and runs
# the program it built.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target velm velm-link
export PATH="$PWD/build/release:$PATH"

cd examples/greeter
velm main.c /2
./main.EXE
