#!/usr/bin/env bash
# Compares the output of two builds by pixels: the jobs of compare.sh (and a PNG-input job), and
# the bundled examples (not those of variants or frames), each written as BMP and as PNG, alone
# and with --tiled --godot. Image files must decode to the same pixels, alpha included (PNG:
# same_png over libspng, which takes any size; BMP: ImageMagick's compare -metric AE), the other
# files must be the same bytes. Prints each difference; exit status 1 if there is one.
# Usage: bash bench/same_pixels.sh OLD_BUILD_DIR NEW_BUILD_DIR     (each with quiltforge-batch)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bash bench/same_pixels.sh OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh imagemagick
old=$(cd "$1" && pwd)/quiltforge-batch new=$(cd "$2" && pwd)/quiltforge-batch
make_job=$(cd "$2" && pwd)/bench/make_bench_job
same_png=$(cd "$2" && pwd)/bench/same_png
work=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-pixels-XXXXXX")
trap 'rm -rf "$work"' EXIT
differences=0 compared=0

# The folders two runs wrote, file by file.
same_output() {  # NAME OLDFOLDER NEWFOLDER
  local file name
  for file in "$2"/*; do
    name=${file##*/}
    compared=$((compared + 1))
    if [ ! -e "$3/$name" ]; then
      echo "$1: $name missing from the new output"; differences=$((differences + 1)); continue
    fi
    case $name in
      *.png)
        if ! "$same_png" "$file" "$3/$name"; then
          echo "$1: $name has other pixels"; differences=$((differences + 1))
        fi ;;
      *.bmp)
        if ! compare -metric AE "$file" "$3/$name" null: 2>/dev/null; then
          echo "$1: $name has other pixels"; differences=$((differences + 1))
        fi ;;
      *) cmp -s "$file" "$3/$name" || { echo "$1: $name differs"; differences=$((differences + 1)); } ;;
    esac
  done
  [ "$(ls "$2" | wc -l)" = "$(ls "$3" | wc -l)" ] || { echo "$1: not the same files"; differences=$((differences + 1)); }
}

# Runs both builds on a job from its folder and compares what they wrote.
both() {  # FOLDER JOBFILE OPTIONS...
  local folder=$1 job=$2; shift 2
  local a b
  a=$(cd "$folder" && "$old" "$@" "$job" 2>/dev/null)
  b=$(cd "$folder" && "$new" "$@" "$job" 2>/dev/null)
  same_output "$job $*" "$(cd "$folder" && cd "$a" && pwd)" "$(cd "$folder" && cd "$b" && pwd)"
  rm -rf "$(cd "$folder" && cd "$a" && pwd)" "$(cd "$folder" && cd "$b" && pwd)"
}

for job in "64 32 1 1 bmp" "512 512 0 0 bmp" "2048 1024 1 0 bmp" "1024 512 1 0 bmp fine" "512 256 1 0 png" "333 333 0 0 png"; do
  read -r w h iso shift ext texture <<<"$job"
  folder=$work/job-$w-$h
  mkdir "$folder"
  "$make_job" "$folder" "$w" "$h" "$iso" "$shift" "$ext" $texture
  for format in bmp png; do
    both "$folder" job.txt --format "$format"
    both "$folder" job.txt --format "$format" --tiled --godot
  done
done

cp -r examples "$work/examples"
for job in "$work"/examples/*.quilt.toml "$work"/examples/*.txt; do
  # A job of variants or of frames has no output from before them to compare.
  grep -qE '^[^#]*(variants|variant_seed|frames|frame_ms|animate) *=' "$job" && continue
  for options in "" "--format bmp" "--format png" "--tiled --godot" "--format bmp --tiled"; do
    # shellcheck disable=SC2086  # the options are split on purpose
    both "$work/examples" "${job##*/}" $options
  done
done
echo "$compared files compared, $differences differences"
[ "$differences" = 0 ]
