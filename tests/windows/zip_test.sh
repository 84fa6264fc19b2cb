# The zip a Windows user downloads: the two programs, the examples examples/bundled.list names
# and the README, nothing else; the programs import only Windows' own DLLs, and the unpacked
# batch command runs every bundled job under Wine from the unpacked folder alone.
# Usage: bash zip_test.sh ZIP WINE-PREFIX
set -euo pipefail
ZIP=$1
PREFIX=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WINE_RUN="$ROOT/scripts/wine-run.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-winzip-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -f "$ZIP" ] || fail "no $ZIP: make windows makes it"
unzip -q "$ZIP" -d "$WORK"
[ "$(ls "$WORK")" = quiltforge ] || fail "the zip holds more than one folder: $(ls "$WORK")"
[ "$(ls "$WORK/quiltforge" | tr '\n' ' ')" = "README.txt examples quiltforge-batch.exe quiltforge.exe " ] ||
  fail "unexpected contents: $(ls "$WORK/quiltforge")"
grep -q $'\r$' "$WORK/quiltforge/README.txt" || fail "the README has no CR LF line ends"
grep -q "not been tried on a Windows machine" "$WORK/quiltforge/README.txt" || fail "the README does not say what is untested"
(cd "$WORK/quiltforge/examples" && find . ! -type d | sed 's|^\./||' | sort) >"$WORK/examples.zipped"
grep '^[^#]' "$ROOT/examples/bundled.list" | sort | diff - "$WORK/examples.zipped" ||
  fail "the zip's examples are not those examples/bundled.list names"

# Only DLLs every Windows has: nothing to install beside the programs.
system_dlls='^(KERNEL32|msvcrt|USER32|GDI32|comdlg32|SHELL32|WINMM)\.dll$'
for program in quiltforge quiltforge-batch; do
  while read -r dll; do
    [[ "$dll" =~ $system_dlls ]] || fail "$program.exe needs $dll"
  done < <(x86_64-w64-mingw32-objdump -p "$WORK/quiltforge/$program.exe" | sed -n 's/.*DLL Name: //p')
done

cd "$WORK/quiltforge/examples"
for job in *.txt *.quilt.toml; do
  folder=$(bash "$WINE_RUN" "$PREFIX" ../quiltforge-batch.exe "$job" 2>"$WORK/err" | tr -d '\r') ||
    fail "$job: $(cat "$WORK/err")"
  name=${folder%\\}
  name=${name##*\\}
  # A job of more than two terrains writes its atlas alone, in its tiles' format; the others their twelve tiles.
  if [ "$(grep -c '^\[\[terrain\]\]' "$job" || true)" -gt 2 ]; then
    [ "$(ls "$name" | tr '\n' ' ')" = "atlas.bmp " ] || fail "$job: $name holds $(ls "$name" | tr '\n' ' ')"
  else
    [ "$(ls "$name" | wc -l)" = 12 ] || fail "$job: $name holds $(ls "$name" | wc -l) files"
  fi
done
echo "windows zip: the two programs, the examples and the README; every bundled job runs from it"
