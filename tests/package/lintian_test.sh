#!/usr/bin/env bash
# Makes the Debian package from a built tree and runs lintian on it, whose
# output it prints: an error, a warning that the package's overrides do not
# justify, or an override that no longer matches anything fails.
set -euo pipefail
build_dir=$1

command -v lintian >/dev/null || { echo "lintian is not installed (tools/deps.sh installs it)"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/velm_*.deb)

# Overridden tags are shown with their reasons; lintian's own status then
# counts them, so the tags it prints decide.
status=0
output=$(lintian --display-info --pedantic --show-overrides --fail-on none "$deb" 2>&1) ||
  status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || { echo "lintian could not check the package (status $status)"; exit 1; }
if grep -E -q '^[EW]: ' <<<"$output"; then
  echo "lintian found errors or warnings that no override justifies"
  exit 1
fi
if grep -E -q '(unused|mismatched)-override' <<<"$output"; then
  echo "an override matches nothing: take it out of the package"
  exit 1
fi
