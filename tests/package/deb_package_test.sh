#!/usr/bin/env bash
# Makes the Debian package from a built tree, unpacks it into a scratch root
# and runs the velm it holds: the usage screen, exit status 0. The package,
# both programs and both manual pages name one version.
set -euo pipefail
build_dir=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/velm_*.deb)
dpkg -x "$deb" "$scratch/root"

for file in usr/bin/velm usr/bin/velm-link usr/bin/velm-link++ usr/share/man/man1/velm.1.gz \
            usr/share/man/man1/velm-link.1.gz usr/share/doc/velm/copyright \
            usr/share/doc/velm/changelog.gz; do
  [ -e "$scratch/root/$file" ] || { echo "package lacks $file"; exit 1; }
done

output=$("$scratch/root/usr/bin/velm" </dev/null | od -An -c | tr -s ' \n' ' ')
case "$output" in
  *"S y n t a x : V E L M f i l e n a m e \r \n"*) ;;
  *) echo "the packaged velm did not show the usage screen: $output"; exit 1 ;;
esac

version=$(dpkg-deb -f "$deb" Version)
for said in "$("$scratch/root/usr/bin/velm" --version)" \
            "$("$scratch/root/usr/bin/velm-link" --version)"; do
  [ "$said" = "${said%% *} $version" ] || { echo "package $version holds $said"; exit 1; }
done
for page in velm velm-link; do
  title=$(gzip -dc "$scratch/root/usr/share/man/man1/$page.1.gz" | sed -n 1p)
  case "$title" in
    ".TH "*" \"velm $version\" "*) ;;
    *) echo "package $version holds $page.1 with $title"; exit 1 ;;
  esac
done
