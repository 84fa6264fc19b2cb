#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# With arguments: those packages instead (the benchmarks ask for their own).
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libgtk-3-dev libspng-dev zlib1g-dev libgtest-dev libgmock-dev
          libbenchmark-dev libpugixml-dev xvfb xdotool imagemagick x11-utils clang libclang-rt-dev tiled openbox
          g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 fonts-wine googletest zip unzip
          lintian desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db libtomlplusplus-dev)
[ $# -gt 0 ] && packages=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "these packages are missing and neither root nor sudo is at hand: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
