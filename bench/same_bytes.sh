#!/usr/bin/env bash
# Compares the output of two builds byte for byte: every file the batch command writes for the
# bench jobs (two and many terrains, BMP and PNG sources, blend) and the bundled examples, with
# each set of options (the formats, --tiled --godot --cells, --preview), what it says on standard
# error, and its --check. For work that must change no output; the bundled jobs of variants and
# the ones that move are left out. Prints each difference; exit status 1 if there is one.
# Usage: bash bench/same_bytes.sh OLD_BUILD_DIR NEW_BUILD_DIR     (each with quiltforge-batch)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bash bench/same_bytes.sh OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
cd "$(dirname "$0")/.."
old=$(cd "$1" && pwd)/quiltforge-batch new=$(cd "$2" && pwd)/quiltforge-batch
make_job=$(cd "$2" && pwd)/bench/make_bench_job
work=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-bytes-XXXXXX")
trap 'rm -rf "$work"' EXIT
differences=0 runs=0

# One run of each build on a job from its folder; the folders they wrote, their standard error
# and their exit status must be the same.
both() {  # FOLDER JOBFILE OPTIONS...
  local folder=$1 job=$2; shift 2
  local a b status_a=0 status_b=0
  runs=$((runs + 1))
  a=$(cd "$folder" && "$old" "$@" "$job" 2>"$work/err-old") || status_a=$?
  b=$(cd "$folder" && "$new" "$@" "$job" 2>"$work/err-new") || status_b=$?
  [ "$status_a" = "$status_b" ] || { echo "$job $*: exit status $status_a, now $status_b"; differences=$((differences + 1)); }
  cmp -s "$work/err-old" "$work/err-new" || { echo "$job $*: standard error differs"; differences=$((differences + 1)); }
  if [ -d "$a" ] && [ -d "$b" ]; then
    diff -r -q "$a" "$b" >"$work/diff" || { echo "$job $*:"; sed 's/^/  /' "$work/diff"; differences=$((differences + 1)); }
    rm -rf "$a" "$b"
  elif [ "$a" != "$b" ]; then
    echo "$job $*: printed '$a', now '$b'"; differences=$((differences + 1))
  fi
}

# The preview's picture of each build.
previews() {  # FOLDER JOBFILE
  local ext
  for ext in bmp png; do
    runs=$((runs + 1))
    (cd "$1" && "$old" --preview "$work/old.$ext" "$2" >/dev/null 2>&1 && "$new" --preview "$work/new.$ext" "$2" >/dev/null 2>&1) ||
      { echo "$2 --preview: failed"; differences=$((differences + 1)); continue; }
    cmp -s "$work/old.$ext" "$work/new.$ext" || { echo "$2 --preview $ext differs"; differences=$((differences + 1)); }
  done
}

all_options() {  # FOLDER JOBFILE
  local options
  for options in "" "--format bmp" "--format png" "--tiled --godot --cells" "--format bmp --tiled --cells" \
    "--format png --tiled" "--godot" "--check"; do
    # shellcheck disable=SC2086  # the options are split on purpose
    both "$1" "$2" $options
  done
  previews "$1" "$2"
}

for job in "64 32 1 1 bmp" "512 512 0 0 bmp" "1024 512 1 0 bmp fine" "512 256 1 0 png" "333 333 0 0 png" "96 48 1 0 png"; do
  read -r w h iso shift ext texture <<<"$job"
  folder=$work/job-$w-$h
  mkdir "$folder"
  "$make_job" "$folder" "$w" "$h" "$iso" "$shift" "$ext" $texture >/dev/null
  all_options "$folder" job.txt
  # The same job as TOML, textures in place and turned, and with soft generated masks.
  (cd "$folder" && "$new" --to-toml job.txt >/dev/null)
  sed 's/^textures = .*//' "$folder/job.quilt.toml" >"$folder/in-place.quilt.toml"
  all_options "$folder" job.quilt.toml
  all_options "$folder" in-place.quilt.toml
  sed 's/^masks = .*/masks = { generate = "wavy", soft = 6 }/' "$folder/in-place.quilt.toml" >"$folder/soft.quilt.toml"
  all_options "$folder" soft.quilt.toml
done

# Sets of many terrains: the bench tiles taken in turn, masks generated, one with blend.
for set in "3 64 32 1 0" "4 64 32 1 1" "8 64 64 0 0" "5 48 48 0 1"; do
  read -r n w h iso soft <<<"$set"
  folder=$work/terrains-$n
  mkdir -p "$folder"
  "$make_job" "$folder" "$w" "$h" "$iso" "$iso" >/dev/null
  {
    [ "$iso" = 1 ] && printf 'shape = "isometric"\nrow_shift = 1\n' || printf 'shape = "square"\n'
    printf 'output = "out"\n'
    for ((t = 0; t < n; t++)); do
      printf '\n[[terrain]]\nname = "terrain %d"\ntile = "%s"\n' "$t" "$([ $((t % 2)) = 0 ] && echo a.bmp || echo b.bmp)"
      if [ "$t" -gt 0 ]; then
        [ "$soft" = 1 ] && printf 'masks = { generate = "ragged", seed = %d, soft = 4 }\n' "$t" ||
          printf 'masks = { generate = "wavy", seed = %d }\n' "$t"
      fi
    done
  } >"$folder/terrains.quilt.toml"
  all_options "$folder" terrains.quilt.toml
done

cp -r examples "$work/examples"
for job in "$work"/examples/*.quilt.toml "$work"/examples/*.txt; do
  # A job of variants or of frames has no output from before them to keep.
  grep -qE '^[^#]*(variants|variant_seed|frames|frame_ms|animate) *=' "$job" && continue
  all_options "$work/examples" "${job##*/}"
done
echo "$runs runs compared, $differences differences"
[ "$differences" = 0 ]
