#!/usr/bin/env bash
# Makes the Windows ZIP from a built tree and checks it: velm.exe,
# velm-link.exe and the README in one folder, programs that need no DLL
# beyond the system's own, and the packaged velm.exe showing the usage
# screen under Wine.
#   zip_package_test.sh BUILD_DIR OBJDUMP WINE
set -euo pipefail
build_dir=$1 objdump=$2 wine=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G ZIP --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >/dev/null
zip=$(ls "$scratch"/out/velm-*-win64.zip)
folder=$(basename "$zip" .zip)
listing=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
expected="$folder/README.md $folder/velm-link.exe $folder/velm.exe "
[ "$listing" = "$expected" ] || { echo "the ZIP holds: $listing"; exit 1; }

(cd "$scratch" && cmake -E tar xf "$zip")
for program in velm.exe velm-link.exe; do
  dlls=$("$objdump" -p "$scratch/$folder/$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
         sort | tr '\n' ' ')
  # Every one a part of Windows itself (ADVAPI32 tells a file's owner).
  case "$dlls" in
    "KERNEL32.dll msvcrt.dll " | "ADVAPI32.dll KERNEL32.dll msvcrt.dll ") ;;
    *) echo "$program needs: $dlls"; exit 1 ;;
  esac
done

output=$("$wine" "$scratch/$folder/velm.exe" </dev/null | od -An -c | tr -s ' \n' ' ')
case "$output" in
  *"S y n t a x : V E L M f i l e n a m e \r \n"*) ;;
  *) echo "the packaged velm.exe did not show the usage screen: $output"; exit 1 ;;
esac
