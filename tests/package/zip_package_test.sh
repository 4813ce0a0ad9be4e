#!/usr/bin/env bash
# Makes the Windows ZIP from a built tree and checks it: velm.exe,
# velm-link.exe, velm-link++.exe, their manuals as text, LICENSE and the README in one
# folder; programs that need no DLL beyond the system's own; manuals that
# Notepad shows (plain ASCII, CR LF line ends) and that name the version
# velm.exe reports, as the folder's name does; the packaged velm.exe showing
# the usage screen under Wine, and its help naming the manuals beside it.
#   zip_package_test.sh BUILD_DIR OBJDUMP WINE
set -euo pipefail
build_dir=$1 objdump=$2 wine=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G ZIP --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >/dev/null
zip=$(ls "$scratch"/out/velm-*-win64.zip)
folder=$(basename "$zip" .zip)
listing=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '
' ' ')
expected="$folder/LICENSE $folder/README.md $folder/velm-link++.exe $folder/velm-link.exe"
expected+=" $folder/velm-link.txt $folder/velm.exe $folder/velm.txt "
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

version=$("$wine" "$scratch/$folder/velm.exe" --version </dev/null)
version=${version#velm }
[ "$folder" = "velm-$version-win64" ] || { echo "velm.exe $version is in $folder"; exit 1; }

help=$("$wine" "$scratch/$folder/velm.exe" --help </dev/null)
for manual in velm.txt velm-link.txt; do
  text="$scratch/$folder/$manual"
  [[ "$help" == *"$manual"* ]] || { echo "velm.exe --help does not name $manual"; exit 1; }
  # Every line ends with CR LF, and holds nothing but printable ASCII.
  if LC_ALL=C grep -n -v -a -x $'[ -~]*\r' "$text" | head -n 3 | grep .; then
    echo "$manual has lines that are not plain ASCII ended by CR LF"
    exit 1
  fi
  [ "$(tail -c 2 "$text" | od -An -tx1)" = " 0d 0a" ] ||
    { echo "$manual does not end with CR LF"; exit 1; }
  grep -q -a "^velm $version  " "$text" || { echo "$manual does not name velm $version"; exit 1; }
done
