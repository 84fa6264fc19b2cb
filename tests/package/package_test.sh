#!/usr/bin/env bash
# The Debian package, built here from a configured build folder with leftovers of a run in
# examples/, and checked in a temporary folder without installing it: its files, the examples
# exactly as examples/bundled.list names them, the extracted batch command on the extracted
# examples, the desktop entry, the AppStream data, lintian, the job file type as GIO sees it,
# the manual pages, and the menu entry under Xvfb.
# Run as: bash tests/package/package_test.sh BUILD-FOLDER (from the repository root).
set -euo pipefail

BUILD=$(cd "$1" && pwd)
version=$("$BUILD/quiltforge-batch" --version | awk '{print $2}')
deb="$BUILD/quiltforge_${version}_amd64.deb"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-package-XXXXXX")
# The leftovers this test put into examples/; one that was there already stays.
made=()
cleanup() {
  rm -rf "$WORK"
  for path in "${made[@]}"; do rm -rf "$path"; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
fail() { echo "FAIL: $*" >&2; exit 1; }

# What F2 and a user leave in examples/: an output folder and a note. The package is built with
# them there, and must not hold them.
if [ ! -e examples/grass-sand-07 ]; then
  made+=("$PWD/examples/grass-sand-07")
  mkdir examples/grass-sand-07
  cp examples/isometric-png/grass.png examples/grass-sand-07/00.png
fi
if [ ! -e examples/notes.txt ]; then
  made+=("$PWD/examples/notes.txt")
  printf 'try a darker sand\n' >examples/notes.txt
fi
rm -f "$deb"
(cd "$BUILD" && cpack -G DEB) >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log" >&2; fail "cpack"; }

[ -f "$deb" ] || fail "no package $deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libspng0' <<<"$depends" && grep -q 'libsdl2' <<<"$depends" || fail "Depends from the binaries: $depends"
root="$WORK/root"
dpkg-deb -x "$deb" "$root"

# Every file the package must hold.
share="$root/usr/share"
for file in usr/bin/quiltforge usr/bin/quiltforge-batch usr/share/applications/quiltforge.desktop \
            usr/share/mime/packages/quiltforge.xml usr/share/metainfo/org.quiltforge.quiltforge.metainfo.xml \
            usr/share/man/man1/quiltforge.1.gz usr/share/man/man1/quiltforge-batch.1.gz \
            usr/share/icons/hicolor/scalable/apps/quiltforge.svg usr/share/doc/quiltforge/copyright \
            usr/share/doc/quiltforge/examples/square-grass-sand.txt \
            usr/share/doc/quiltforge/examples/isometric-grass-sand.txt \
            usr/share/doc/quiltforge/examples/isometric-png-grass-sand.txt \
            usr/share/doc/quiltforge/examples/square-grass-sand.quilt.toml \
            usr/share/doc/quiltforge/examples/isometric-grass-sand.quilt.toml \
            usr/share/doc/quiltforge/examples/isometric-png-grass-sand.quilt.toml; do
  [ -s "$root/$file" ] || fail "the package lacks $file"
done
for size in 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/quiltforge.png"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "icon $icon is not ${size}x${size}"
done
grep '^[^#]' examples/bundled.list | sort >"$WORK/examples.listed"
(cd "$share/doc/quiltforge/examples" && find . ! -type d | sed 's|^\./||' | sort) >"$WORK/examples.package"
diff "$WORK/examples.listed" "$WORK/examples.package" || fail "the packaged examples are not those examples/bundled.list names"
[ -z "$(find "$share/doc/quiltforge/examples" -type d -empty)" ] || fail "empty folders among the packaged examples"
[ -x "$root/usr/bin/quiltforge" ] && [ -x "$root/usr/bin/quiltforge-batch" ] || fail "programs not executable"
[ "$("$root/usr/bin/quiltforge" --version)" = "quiltforge $version" ] || fail "packaged --version"

# The extracted batch command on the extracted examples writes what the build folder's writes.
cp -r "$share/doc/quiltforge/examples" "$WORK/packaged"
cp -r "$share/doc/quiltforge/examples" "$WORK/built"
for job in {square,isometric,isometric-png}-grass-sand.{txt,quilt.toml}; do
  packaged=$(cd "$WORK/packaged" && "$root/usr/bin/quiltforge-batch" --tiled --preview "$job.bmp" "$job")
  built=$(cd "$WORK/built" && "$BUILD/quiltforge-batch" --tiled --preview "$job.bmp" "$job")
  [ "${packaged#"$WORK/packaged"}" = "${built#"$WORK/built"}" ] || fail "$job: folders $packaged and $built"
  [ "$(ls "$packaged" | wc -l)" -ge 15 ] || fail "$job: $(ls "$packaged")"
done
diff -r "$WORK/packaged" "$WORK/built" || fail "the packaged batch command wrote other files"

# The checkers Debian's packagers run.
desktop-file-validate "$share/applications/quiltforge.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/org.quiltforge.quiltforge.metainfo.xml" || fail "appstreamcli"
lintian --fail-on error --pedantic --display-info "$deb" 2>&1 | tee "$WORK/lintian" | grep -v '^N:' || true
! grep -q '^E:' "$WORK/lintian" || fail "lintian reports errors"
grep -qx 'Exec=quiltforge --relative-to-job %f' "$share/applications/quiltforge.desktop" || fail "Exec line"
grep -qx 'MimeType=application/x-quiltforge-job;application/x-quiltforge-job+toml;text/plain;' \
  "$share/applications/quiltforge.desktop" || fail "MimeType"

# The job file types: the classic job by its first line, also without an extension, the TOML
# job by its name; other text stays text/plain, other TOML application/toml.
update-mime-database "$share/mime" >"$WORK/mime.log" 2>&1 || { cat "$WORK/mime.log" >&2; fail "update-mime-database"; }
mkdir "$WORK/files"
cp examples/square-grass-sand.txt "$WORK/files/grass-job"
cp examples/square-grass-sand.txt "$WORK/files/grass-job.txt"
cp examples/square-grass-sand.quilt.toml "$WORK/files/grass.quilt.toml"
printf 'notes\nabout tiles\n' >"$WORK/files/notes"
printf '[tool]\nname = "tiles"\n' >"$WORK/files/settings.toml"
type_of() { XDG_DATA_DIRS="$share:/usr/share" gio info -a standard::content-type "$1" | awk '/content-type/ {print $2}'; }
for expected in grass-job:application/x-quiltforge-job grass.quilt.toml:application/x-quiltforge-job+toml \
                notes:text/plain settings.toml:application/toml; do
  file=${expected%%:*}
  [ "$(type_of "$WORK/files/$file")" = "${expected#*:}" ] || fail "$file: $(type_of "$WORK/files/$file")"
done
# A job named .txt is text/plain by its name to GIO: the menu entry offers itself for that too,
# without becoming its default, and is the job type's default. As after an install: the
# desktop database built (dpkg's trigger does it), the program on PATH, the system's own
# applications first.
update-desktop-database "$share/applications"
apps() { PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="/usr/share:$share" gio mime "$1"; }
# Whole outputs in variables: grep -q ending a pipe early fails it under pipefail.
text_apps=$(apps text/plain)
job_apps=$(apps application/x-quiltforge-job)
toml_job_apps=$(apps application/x-quiltforge-job+toml)
registered=$(sed -n '/Registered/,$p' <<<"$text_apps")
grep -q quiltforge.desktop <<<"$registered" || fail "not among the text/plain handlers: $text_apps"
! grep -q 'Default application.*quiltforge' <<<"$text_apps" || fail "the default for text/plain: $text_apps"
grep -q 'Default application.*quiltforge.desktop' <<<"$job_apps" || fail "not the job files' default: $job_apps"
grep -q 'Default application.*quiltforge.desktop' <<<"$toml_job_apps" || fail "not the TOML jobs' default: $toml_job_apps"

# The manual pages render without a warning, and name the options --help names.
for page in quiltforge quiltforge-batch; do
  file="$share/man/man1/$page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >"$WORK/$page.txt")
  [ -z "$warnings" ] || fail "man $page: $warnings"
  grep -q "quiltforge $version" "$WORK/$page.txt" || fail "man $page names no version $version"
  help_options=$("$BUILD/$page" --help | grep -o -- '--[a-z-]*[a-z]' | sort -u)
  man_options=$(sed -n '/^OPTIONS/,/^[A-Z]/p' "$WORK/$page.txt" | grep -o -- '--[a-z-]*[a-z]' | sort -u)
  [ "$help_options" = "$man_options" ] || fail "$page: --help names $help_options, the manual $man_options"
  for section in SYNOPSIS OPTIONS 'JOB FILE' 'EXIT STATUS' FILES EXAMPLES; do
    grep -q "^$section" "$WORK/$page.txt" || fail "man $page has no $section"
  done
done
usage=$("$BUILD/quiltforge" --help)
grep -q -- '--relative-to-job' <<<"${usage%%$'\n'*}" || fail "usage line: $usage"
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' "$WORK/quiltforge.txt")
grep -q -- '--relative-to-job' <<<"$synopsis" || fail "synopsis: $synopsis"

# The menu entry's Exec line, as a file manager runs it, on a job in another folder.
bash tests/package/desktop_entry_test.sh "$root/usr/bin/quiltforge" "$BUILD/tests" "$share/applications/quiltforge.desktop"
echo "package: ok"
