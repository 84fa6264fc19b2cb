#!/usr/bin/env bash
# The C and C++ sources the Windows build compiles itself, as Debian has no mingw package of
# them: libspng (PNG) and, for the tests, pugixml. Fetched as Debian source packages through a
# private apt configuration (the machine's sources stay as they are; apt checks the files against
# the archive's signed index), unpacked into DEST/libspng and DEST/pugixml.
set -euo pipefail
dest=${1:?usage: fetch-windows-sources.sh DEST}
packages=(libspng=0.7.3-3 pugixml=1.13-0.2)

[ -f "$dest/libspng/spng/spng.c" ] && [ -f "$dest/pugixml/src/pugixml.cpp" ] && exit 0
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
work=$dest/apt
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/download"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
  > "$work/sources.list"
apt_options=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
             -o Dir::State::Lists="$work/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root -qq)
apt-get "${apt_options[@]}" update
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "${packages[@]}")

unpack() {  # name, orig tarball pattern
  rm -rf "${dest:?}/$1" "$work/unpacked"
  mkdir -p "$work/unpacked"
  tar -xf "$work/download/"$2 -C "$work/unpacked"
  mv "$work/unpacked/"* "$dest/$1"
}
unpack libspng 'libspng_*.orig.tar.*'
unpack pugixml 'pugixml_*.orig.tar.*'
rm -rf "$work"
