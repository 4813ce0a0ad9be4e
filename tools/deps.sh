#!/usr/bin/env bash
# Makes sure the packages the build and the tests need are installed: as root
# it installs what is missing with apt-get, otherwise it names what to install.
set -euo pipefail

packages=(cmake ninja-build g++ gcc binutils pkg-config libgtest-dev libvterm-dev
          clang clang-format clang-tidy libclang-rt-dev man-db groff-base file dpkg-dev
          lintian distcc ccache python3 g++-mingw-w64-x86-64-posix wine wine64 googletest)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Please install: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
