#!/usr/bin/env bash
# Installs the Debian packages that are missing, by set or by name:
#   run    what the program needs to build and run (make run);
#   check  that and the libraries the unit and integration tests link (make check);
#   test   that and every other test's tools: Xvfb, Wine, mingw, clang, Tiled, lintian... (make test).
# Without arguments the test set; other arguments are package names (the benchmarks ask for their own).
set -euo pipefail

run=(g++ cmake make pkg-config libsdl2-dev libgtk-3-dev libspng-dev zlib1g-dev libtomlplusplus-dev)
check=("${run[@]}" libgtest-dev libgmock-dev libpugixml-dev)
test=("${check[@]}" libbenchmark-dev xvfb xdotool imagemagick x11-utils clang libclang-rt-dev tiled openbox
      g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 fonts-wine googletest zip unzip
      lintian desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db)
[ $# -gt 0 ] || set -- test
packages=()
for word in "$@"; do
  case $word in
    run) packages+=("${run[@]}") ;;
    check) packages+=("${check[@]}") ;;
    test) packages+=("${test[@]}") ;;
    *) packages+=("$word") ;;
  esac
done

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
