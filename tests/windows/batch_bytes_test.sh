# The Windows batch command under Wine against the Linux one: for the bundled jobs and generated
# ones, in every output format, with the Tiled files and the preview, the same files byte for
# byte; the printed folder is the same folder in Windows' form, every separator a backslash;
# failures say the same.
# Usage: bash batch_bytes_test.sh WINDOWS-BATCH-EXE LINUX-BUILD-FOLDER WINE-PREFIX
set -euo pipefail
WIN_BATCH=$1
LINUX_BUILD=$2
PREFIX=$3
WINE_RUN="$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-winbatch-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Under Wine the Unix root is drive Z:.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# run_both NAME ARGUMENTS...: both programs in their own copy of the jobs; same status, same
# standard error (Wine's own lines left out), the same files in the folder each one prints.
run_both() {
  local name=$1
  shift
  local linux_status=0 windows_status=0
  (cd "$WORK/linux" && "$LINUX_BUILD/quiltforge-batch" "$@" >"$WORK/linux.out" 2>"$WORK/linux.err") || linux_status=$?
  (cd "$WORK/windows" && bash "$WINE_RUN" "$PREFIX" "$WIN_BATCH" "$@" >"$WORK/windows.out" 2>"$WORK/windows.err") ||
    windows_status=$?
  # Windows programs end their text lines with CR LF.
  sed -i 's/\r$//; /^wine: \|^[0-9a-f]*:err:\|^[0-9a-f]*:fixme:/d' "$WORK/windows.err"
  sed -i 's/\r$//' "$WORK/windows.out"
  # A cause line in the system's own words (the last line, indented) is each system's; the rest
  # is the same.
  if [ "${SYSTEM_WORDS:-}" = 1 ]; then
    local err
    for err in "$WORK/linux.err" "$WORK/windows.err"; do
      [ "$(tail -n 1 "$err" | cut -c1-2)" = "  " ] || fail "$name: no cause line: '$(cat "$err")'"
      sed -i '$d' "$err"
    done
  fi
  [ "$linux_status" = "$windows_status" ] ||
    fail "$name: status $windows_status under Wine, $linux_status on Linux; stderr: $(cat "$WORK/windows.err")"
  cmp -s "$WORK/linux.err" "$WORK/windows.err" ||
    fail "$name: standard error differs: '$(cat "$WORK/windows.err")' under Wine, '$(cat "$WORK/linux.err")' on Linux"
  [ "$linux_status" = 0 ] || return 0
  local linux_folder windows_folder
  linux_folder=$(cat "$WORK/linux.out")
  windows_folder=$(cat "$WORK/windows.out")
  # The same folder under $WORK/windows, with backslashes also where the job's output name has "/".
  local relative=${linux_folder#"$WORK/linux/"}
  local expected
  expected="$(windows_path "$WORK/windows/${relative%/}")\\"
  [ "$windows_folder" = "$expected" ] || fail "$name: printed '$windows_folder', expected '$expected'"
  diff -r "$WORK/linux/$relative" "$WORK/windows/$relative" >"$WORK/diff" ||
    fail "$name: the files differ: $(cat "$WORK/diff")"
  [ "$(ls "$WORK/linux/$relative" | wc -l)" -ge 12 ] || fail "$name: fewer than twelve files in $relative"
  COMPARED=$((COMPARED + 1))
}

cp -r "$(dirname "$0")/../../examples" "$WORK/jobs"
rm -rf "$WORK"/jobs/grass*/ "$WORK"/jobs/sand*/
# Generated jobs of small, odd sizes, beside the bundled ones.
for size in "7 7 0 0" "9 4 1 1" "33 17 1 0" "16 8 1 1"; do
  set -- $size
  folder=gen-$1x$2-$3$4
  mkdir -p "$WORK/jobs/$folder"
  (cd "$WORK/jobs" && "$LINUX_BUILD/bench/make_bench_job" "$folder" "$@")
done
# Output names with "/": a classic job's parent folder must exist, a TOML job's is made.
sed 's|^grass$|out/grass-sand|' "$WORK/jobs/square-grass-sand.txt" >"$WORK/jobs/out-slash.txt"
mkdir "$WORK/jobs/out"
sed 's|^output = "grass"$|output = "out/deeper/grass-sand"|' "$WORK/jobs/square-grass-sand.quilt.toml" \
  >"$WORK/jobs/out-slash.quilt.toml"
# Generated masks, made on each platform from integers alone: wavy and ragged, square and
# isometric with the row shift, tile A in PNG and in BMP.
generated_job() {  # file, shape line, tile folder, tile extension, style, seed
  cat >"$WORK/jobs/$1" <<JOB
$2
output = "generated-$5"
[[terrain]]
tile = "$3/grass.$4"
[[terrain]]
tile = "$3/sand.$4"
masks = { generate = "$5", seed = $6, roughness = 0.8 }
JOB
}
generated_job wavy-square.quilt.toml 'shape = "square"' square bmp wavy 7
generated_job ragged-isometric.quilt.toml $'shape = "isometric"\nrow_shift = 1' isometric-png png ragged 4000000000
cp -r "$WORK/jobs" "$WORK/linux"
cp -r "$WORK/jobs" "$WORK/windows"

COMPARED=0
jobs=(square-grass-sand.txt isometric-grass-sand.txt isometric-png-grass-sand.txt
      gen-7x7-00/job.txt gen-9x4-11/job.txt gen-33x17-10/job.txt gen-16x8-11/job.txt
      out-slash.txt out-slash.quilt.toml wavy-square.quilt.toml ragged-isometric.quilt.toml)
for job in "${jobs[@]}"; do
  run_both "$job" "$job"
  run_both "$job, a second time" "$job"
  run_both "$job --tiled --format png" --tiled --format png "$job"
  run_both "$job --tiled --format bmp" --tiled --format bmp "$job"
  run_both "$job --tiled --godot" --tiled --godot "$job"
  run_both "$job --preview" --preview preview.bmp "$job"
  cmp -s "$WORK/linux/preview.bmp" "$WORK/windows/preview.bmp" || fail "$job: the previews differ"
done
# The generated masks written as PNG files beside a job that names them: the same bytes, and
# that job runs the same.
for side in linux windows; do
  if [ $side = linux ]; then
    (cd "$WORK/linux" && "$LINUX_BUILD/quiltforge-batch" --write-masks written ragged-isometric.quilt.toml >/dev/null)
  else
    (cd "$WORK/windows" && bash "$WINE_RUN" "$PREFIX" "$WIN_BATCH" --write-masks written ragged-isometric.quilt.toml \
      >/dev/null 2>&1) || fail "--write-masks failed under Wine"
  fi
done
diff -r "$WORK/linux/written" "$WORK/windows/written" >"$WORK/diff" || fail "--write-masks: the files differ: $(cat "$WORK/diff")"
[ "$(ls "$WORK/linux/written"/mask-*.png | wc -l)" = 3 ] || fail "--write-masks: not three masks: $(ls "$WORK/linux/written")"
run_both "the job --write-masks wrote" written/ragged-isometric.quilt.toml
run_both "a missing job file" none.txt
printf '_33vt+\n' >"$WORK/linux/short.txt"
cp "$WORK/linux/short.txt" "$WORK/windows/short.txt"
run_both "a job file cut short" short.txt
SYSTEM_WORDS=1 run_both "a preview that cannot be written" --preview no-folder/preview.bmp square-grass-sand.txt
run_both "usage" --format gif square-grass-sand.txt
echo "windows batch: $COMPARED runs wrote the same files as on Linux"
