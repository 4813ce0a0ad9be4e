#!/usr/bin/env bash
# Makes the Debian package from a built tree, unpacks it into a scratch root
# and runs the velm it holds: the usage screen, exit status 0.
set -euo pipefail
build_dir=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/velm_*.deb)
dpkg -x "$deb" "$scratch/root"

for file in usr/bin/velm usr/bin/velm-link usr/bin/velm-link++ usr/share/man/man1/velm.1 \
    usr/share/man/man1/velm-link.1; do
  [ -e "$scratch/root/$file" ] || { echo "package lacks $file"; exit 1; }
done

output=$("$scratch/root/usr/bin/velm" </dev/null | od -An -c | tr -s ' \n' ' ')
case "$output" in
  *"S y n t a x : V E L M f i l e n a m e \r \n"*) ;;
  *) echo "the packaged velm did not show the usage screen: $output"; exit 1 ;;
esac
