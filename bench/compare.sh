#!/usr/bin/env bash
# quiltforge-batch beside three ImageMagick arrangements that make the same twelve tiles, and beside
# its floor: for BMP the bare reading of the five inputs and writing of the twelve outputs
# (io_baseline), for PNG the writer's deflate alone on the same scanlines on every core
# (deflate_floor). Checks the pixels first, then prints the median wall time over RUNS runs and
# the peak memory of each, for BMP and for PNG output (with the twelve files' total size), and
# last 100 copies of the small job in one batch call against 100 ImageMagick runs of it, 15 at a
# time. The batch command and io_baseline are timed by hyperfine without a shell in between.
# The jobs: three textured ones and one of fine-grained texture (make_bench_job ... fine).
# Usage (after make build): bash bench/compare.sh      RUNS=9 bash bench/compare.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh imagemagick time hyperfine
root=$PWD
batch=$root/build/quiltforge-batch
make_job=$root/build/bench/make_bench_job
io_baseline=$root/build/bench/io_baseline
deflate_floor=$root/build/bench/deflate_floor
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

red='#FF0000'
green='#00FF00'

# Tiles of an isometric job: layer mirrorX mirrorY firstKey secondKey shiftFlag, in index order.
iso_recipe=(
  "0 0 0 $red $green 0" "0 1 0 $red $green 0" "0 0 1 $red $green 1" "0 1 1 $red $green 1"
  "1 0 0 $red $green 0" "1 1 0 $red $green 0" "2 0 0 $red $green 0" "2 0 1 $red $green 1"
  "1 0 0 $green $red 0" "1 1 0 $green $red 0" "2 0 0 $green $red 0" "2 0 1 $green $red 1")
# Square jobs: composed index, layer, first key, second key, indices of the 90, 180, 270 turns.
square_recipe=("0 0 $red $green 1 3 2" "4 1 $red $green 6 5 7" "8 1 $green $red 10 9 11")

# The options that compose one tile: tile A where the mask has the first key, tile B where it
# has the second, black elsewhere. SOURCE_A, SOURCE_B and MASK name images or mpr: registers.
compose() {  # W H SOURCE_A SOURCE_B FIRSTMASK SECONDMASK
  echo "-size $1x$2 xc:black $3 $5 -composite $4 $6 -composite"
}
key_mask() {  # MASKFILE KEY: white where the mask has exactly that key, black elsewhere
  echo "( $1 -fill black +opaque $2 -fill white -opaque $2 )"
}
# The mirrors and the row shift of an isometric tile, after its composition.
iso_moves() {  # MIRRORX MIRRORY SHIFTFLAG ROWSHIFT
  [ "$1" = 1 ] && printf ' -flop'
  [ "$2" = 1 ] && printf ' -flip'
  [ "$3" != 0 ] && [ "$4" != 0 ] && printf ' -roll +0-1'
  return 0
}
# The output format, bmp or png, set before each table: the tile files' names and how convert
# writes them (BMP as the batch command writes it; PNG with convert's default settings).
ext=bmp
name() { printf '%02d.%s' "$1" "$ext"; }
out_format='-alpha off -type TrueColor'
out_coder=BMP3
set_format() {  # bmp | png
  ext=$1
  if [ "$ext" = png ]; then out_format='-alpha off' out_coder=PNG; else out_format='-alpha off -type TrueColor' out_coder=BMP3; fi
}

# One convert process for the whole job: sources and key masks read once, kept in registers.
magick_per_job() {  # JOBFOLDER OUT W H ISOMETRIC ROWSHIFT
  local in=$1 out=$2 w=$3 h=$4 iso=$5 shift=$6 args layers=2 layer key
  mkdir "$out"
  [ "$iso" != 0 ] && layers=3
  args="$in/a.bmp -write mpr:A +delete $in/b.bmp -write mpr:B +delete"
  for ((layer = 0; layer < layers; layer++)); do
    for key in R G; do
      local colour=$red; [ $key = G ] && colour=$green
      args+=" $(key_mask "$in/mask$layer.bmp" "$colour") -write mpr:m$layer$key +delete"
    done
  done
  if [ "$iso" != 0 ]; then
    local n=0 entry
    for entry in "${iso_recipe[@]}"; do
      read -r layer mx my first second flag <<<"$entry"
      local fk=R sk=G; [ "$first" = "$green" ] && fk=G sk=R
      args+=" ( $(compose "$w" "$h" mpr:A mpr:B "mpr:m$layer$fk" "mpr:m$layer$sk")"
      args+="$(iso_moves "$mx" "$my" "$flag" "$shift") $out_format -write $out_coder:$out/$(name $n) ) +delete"
      n=$((n + 1))
    done
  else
    local entry c t1 t2 t3
    for entry in "${square_recipe[@]}"; do
      read -r c layer first second t1 t2 t3 <<<"$entry"
      local fk=R sk=G; [ "$first" = "$green" ] && fk=G sk=R
      args+=" ( $(compose "$w" "$h" mpr:A mpr:B "mpr:m$layer$fk" "mpr:m$layer$sk") -write mpr:c"
      args+=" $out_format -write $out_coder:$out/$(name "$c") ) +delete"
      args+=" ( mpr:c -rotate 90 $out_format -write $out_coder:$out/$(name "$t1") ) +delete"
      args+=" ( mpr:c -rotate 180 $out_format -write $out_coder:$out/$(name "$t2") ) +delete"
      args+=" ( mpr:c -rotate 270 $out_format -write $out_coder:$out/$(name "$t3") ) +delete"
    done
  fi
  # Every tile has been written; convert still wants an image to end on.
  # shellcheck disable=SC2086  # the options are split on purpose
  convert $args -size 1x1 xc:black null:
}

# The options that compose one tile from the job folder's own files, by mask LAYER.
own_inputs() {  # JOBFOLDER W H LAYER FIRSTKEY SECONDKEY
  compose "$2" "$3" "$1/a.bmp" "$1/b.bmp" "$(key_mask "$1/mask$4.bmp" "$5")" "$(key_mask "$1/mask$4.bmp" "$6")"
}

# The options of one isometric tile from the job folder's own files, by its iso_recipe entry,
# into tile_args (set, not printed: no extra process before each convert is started).
own_iso_tile() {  # JOBFOLDER W H ROWSHIFT ENTRY
  local layer mx my first second flag
  read -r layer mx my first second flag <<<"$5"
  tile_args="$(own_inputs "$1" "$2" "$3" "$layer" "$first" "$second")$(iso_moves "$mx" "$my" "$flag" "$4")"
}

# One convert process per tile, each reading its own inputs.
magick_per_tile() {  # JOBFOLDER OUT W H ISOMETRIC ROWSHIFT
  local in=$1 out=$2 w=$3 h=$4 iso=$5 shift=$6
  mkdir "$out"
  if [ "$iso" != 0 ]; then
    local n=0 entry tile_args
    for entry in "${iso_recipe[@]}"; do
      own_iso_tile "$in" "$w" "$h" "$shift" "$entry"
      # shellcheck disable=SC2086  # the options are split on purpose
      convert $tile_args $out_format $out_coder:"$out/$(name $n)"
      n=$((n + 1))
    done
  else
    local entry c t1 t2 t3
    for entry in "${square_recipe[@]}"; do
      read -r c layer first second t1 t2 t3 <<<"$entry"
      # shellcheck disable=SC2086
      convert $(own_inputs "$in" "$w" "$h" "$layer" "$first" "$second") $out_format $out_coder:"$out/$(name "$c")"
      for turn in "90 $t1" "180 $t2" "270 $t3"; do
        read -r degrees index <<<"$turn"
        # shellcheck disable=SC2086
        convert "$out/$(name "$c")" -rotate "$degrees" $out_format $out_coder:"$out/$(name "$index")"
      done
    done
  fi
}

# The fairest on a many-core machine: every tile's convert process started at once, then wait;
# a square job's three compositions each in one process that also writes its three turns.
magick_parallel() {  # JOBFOLDER OUT W H ISOMETRIC ROWSHIFT
  local in=$1 out=$2 w=$3 h=$4 iso=$5 shift=$6
  mkdir "$out"
  if [ "$iso" != 0 ]; then
    local n=0 entry tile_args
    for entry in "${iso_recipe[@]}"; do
      own_iso_tile "$in" "$w" "$h" "$shift" "$entry"
      # shellcheck disable=SC2086  # the options are split on purpose
      convert $tile_args $out_format $out_coder:"$out/$(name $n)" &
      n=$((n + 1))
    done
  else
    local entry c t1 t2 t3
    for entry in "${square_recipe[@]}"; do
      read -r c layer first second t1 t2 t3 <<<"$entry"
      # shellcheck disable=SC2086,SC2046  # the options are split on purpose
      convert $(own_inputs "$in" "$w" "$h" "$layer" "$first" "$second") -write mpr:c $out_format -write $out_coder:"$out/$(name "$c")" +delete \
        \( mpr:c -rotate 90 $out_format -write $out_coder:"$out/$(name "$t1")" \) +delete \
        \( mpr:c -rotate 180 $out_format -write $out_coder:"$out/$(name "$t2")" \) +delete \
        \( mpr:c -rotate 270 $out_format -write $out_coder:"$out/$(name "$t3")" \) +delete -size 1x1 xc:black null: &
    done
  fi
  wait
}

run_batch() { "$batch" --format "$ext" "$1/job.txt" >/dev/null 2>&1; }  # writes JOBFOLDER/out (bench jobs need not join)
run_io() { "$io_baseline" "$1" "$2" "$3" "$4"; }

# The same colours in every tile. The batch command's PNG tiles have alpha 0 (on black) where
# neither base tile gave the pixel, ImageMagick's here none: alpha is left out of the check.
same_pixels() {  # FOLDER FOLDER
  local n
  for ((n = 0; n < 12; n++)); do
    compare -metric AE -alpha off "$1/$(name $n)" "$2/$(name $n)" null: 2>/dev/null || return 1
  done
}

files_bytes() {  # FOLDER: the twelve tiles' total size
  local n total=0
  for ((n = 0; n < 12; n++)); do total=$((total + $(stat -c %s "$1/$(name $n)"))); done
  echo "$total"
}

# Median wall time in ms over $runs runs and the peak resident memory in MiB of the largest
# process, of: NAME FUNCTION ARGS... (the last two arguments after the job folder are W H ...).
measure() {
  local fn=$1 in=$2; shift 2
  local times=() i out start end peak=0 kib
  for ((i = 0; i < runs; i++)); do
    out=$work/timed-$i
    start=$EPOCHREALTIME
    "$fn" "$in" "$out" "$@"
    end=$EPOCHREALTIME
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }')")
    rm -rf "$out" "$in/out"
  done
  export -f "$fn" compose key_mask own_inputs own_iso_tile iso_moves name run_batch run_io 2>/dev/null || true
  export batch io_baseline red green out_format out_coder ext
  kib=$(/usr/bin/time -f %M bash -c "$(declare -p iso_recipe square_recipe); $fn \"\$@\"" _ "$in" "$work/mem" "$@" 2>&1 >/dev/null | tail -1)
  rm -rf "$work/mem" "$in/out"
  peak=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  echo "$median $peak"
}

# Median wall time in ms of a program run by hyperfine without a shell, over $runs runs after
# one warm-up, OUTFOLDER removed before each run: OUTFOLDER PROGRAM ARGS...
hyper_ms() {
  local out=$1; shift
  hyperfine -N --runs "$runs" --warmup 1 --prepare "rm -rf $out" --export-json "$work/hyperfine.json" -- "$*" >/dev/null 2>&1
  rm -rf "$out"
  grep -o '"median": *[0-9.e+-]*' "$work/hyperfine.json" | head -1 | awk '{ printf "%.2f", $2 * 1000 }'
}

# Times any job against the bare write of the same bytes: the batch command on JOBFILE with the
# options given, then io_baseline --sizes writing files of the sizes the run wrote, both without
# a shell. Prints "JOB batch-ms write-ms ratio". For jobs of other kinds (many terrains, --tiled
# --godot): time_against_write job.quilt.toml --tiled --godot
time_against_write() {  # JOBFILE [OPTIONS...]
  local job=$1; shift
  local folder sizes=() file batch_ms write_ms
  folder=$("$batch" "$@" "$job" 2>/dev/null)
  for file in "$folder"*; do sizes+=("$(stat -c %s "$file")"); done
  rm -rf "$folder"
  batch_ms=$(hyper_ms "${folder%/}" "$batch" "$@" "$job")
  write_ms=$(hyper_ms "$work/bare-write" "$io_baseline" --sizes "$work/bare-write" "${sizes[@]}")
  echo "$job $batch_ms $write_ms $(ratio "$batch_ms" "$write_ms")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
faster() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

jobs=("64 32 1 1 -" "512 512 0 0 -" "2048 1024 1 0 -" "1024 512 1 0 fine")
for job in "${jobs[@]}"; do
  read -r w h iso shift texture <<<"$job"
  in=$work/job-$w-$h
  mkdir "$in"
  if [ "$texture" = fine ]; then "$make_job" "$in" "$w" "$h" "$iso" "$shift" bmp fine; else "$make_job" "$in" "$w" "$h" "$iso" "$shift"; fi
done

for format in bmp png; do
  set_format "$format"
  echo "$format output"
  floor_name=io-ms; [ "$format" = png ] && floor_name=deflate-ms
  printf '%-34s %9s %9s %9s %9s %10s %8s %11s %9s %9s %11s %11s\n' job batch-ms job-ms tile-ms par-ms "$floor_name" \
    "im/batch" "batch/floor" batch-MiB im-MiB batch-bytes im-bytes
  for job in "${jobs[@]}"; do
    read -r w h iso shift texture <<<"$job"
    in=$work/job-$w-$h
    run_batch "$in" && mv "$in/out" "$work/check-batch"
    magick_per_job "$in" "$work/check-job" "$w" "$h" "$iso" "$shift"
    magick_per_tile "$in" "$work/check-tile" "$w" "$h" "$iso" "$shift"
    magick_parallel "$in" "$work/check-parallel" "$w" "$h" "$iso" "$shift"
    for other in check-job check-tile check-parallel; do
      if ! same_pixels "$work/check-batch" "$work/$other"; then
        echo "compare.sh: $w x $h $format: quiltforge-batch and ImageMagick ($other) differ" >&2
        exit 1
      fi
    done
    batch_bytes=$(files_bytes "$work/check-batch") im_bytes=$(files_bytes "$work/check-parallel")
    if [ "$format" = png ]; then
      floor_ms=$("$deflate_floor" --runs "$runs" "$work"/check-batch/*.png 2>/dev/null)
    else
      floor_ms=$(hyper_ms "$work/io" "$io_baseline" "$in" "$work/io" "$w" "$h")
    fi
    rm -rf "$work"/check-*
    batch_ms=$(hyper_ms "$in/out" "$batch" --format "$ext" "$in/job.txt")
    read -r _ batch_mib <<<"$(runs=1 measure run_batch "$in")"
    read -r job_ms job_mib <<<"$(measure magick_per_job "$in" "$w" "$h" "$iso" "$shift")"
    read -r tile_ms tile_mib <<<"$(measure magick_per_tile "$in" "$w" "$h" "$iso" "$shift")"
    read -r par_ms par_mib <<<"$(measure magick_parallel "$in" "$w" "$h" "$iso" "$shift")"
    best_ms=$job_ms best_mib=$job_mib
    if faster "$tile_ms" "$best_ms"; then best_ms=$tile_ms best_mib=$tile_mib; fi
    if faster "$par_ms" "$best_ms"; then best_ms=$par_ms best_mib=$par_mib; fi
    kind=square; [ "$iso" != 0 ] && kind="isometric, rowShift $shift"
    [ "$texture" = fine ] && kind+=", fine"
    printf '%-34s %9s %9s %9s %9s %10s %8s %11s %9s %9s %11s %11s\n' "$w x $h $kind" "$batch_ms" "$job_ms" "$tile_ms" \
      "$par_ms" "$floor_ms" "$(ratio "$best_ms" "$batch_ms")" "$(ratio "$batch_ms" "$floor_ms")" "$batch_mib" "$best_mib" \
      "$batch_bytes" "$im_bytes"
  done
done

# 100 copies of the small job: one batch call with 100 job files (each its own output name)
# against 100 one-process ImageMagick runs, 15 at a time.
set_format bmp
in=$work/job-64-32
mkdir "$in/many"
copies=()
for ((n = 0; n < 100; n++)); do
  sed "s|^$in/out\$|$in/many/out$n|" "$in/job.txt" >"$in/many/job$n.txt"
  copies+=("$in/many/job$n.txt")
done
many_batch() { "$batch" "${copies[@]}" >/dev/null 2>&1; rm -rf "$in"/many/out*; }
many_magick() {
  export -f magick_per_job compose key_mask iso_moves name
  export red green out_format out_coder ext
  seq 0 99 | xargs -P 15 -I{} bash -c "$(declare -p iso_recipe square_recipe); magick_per_job \"\$1\" \"\$2\" 64 32 1 1" _ "$in" "$in/many/im{}"
  rm -rf "$in"/many/im*
}
times_of() {  # FUNCTION: median wall time in ms over $runs runs
  local i start end times=()
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "$1"
    end=$EPOCHREALTIME
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
many_batch_ms=$(times_of many_batch)
many_im_ms=$(times_of many_magick)
echo "100 x 64 x 32: batch $many_batch_ms ms, ImageMagick 15 at a time $many_im_ms ms, $(ratio "$many_im_ms" "$many_batch_ms") x"

# Sets of many terrains with their Tiled and Godot files: 4 isometric terrains of 64 x 32 and 8
# square ones of 64 x 64, the bench tiles taken in turn, masks generated, against the bare write
# of the same bytes and the deflate floor of the atlas; peak memory of one run.
terrain_job() {  # FOLDER TERRAINS W H ISOMETRIC
  local folder=$1 n=$2 t
  mkdir -p "$folder"
  "$make_job" "$folder" "$3" "$4" "$5" "$5" >/dev/null
  {
    [ "$5" = 1 ] && printf 'shape = "isometric"\nrow_shift = 1\n' || printf 'shape = "square"\n'
    printf 'output = "out"\n'
    for ((t = 0; t < n; t++)); do
      printf '\n[[terrain]]\nname = "terrain %d"\ntile = "%s"\n' "$t" "$([ $((t % 2)) = 0 ] && echo a.bmp || echo b.bmp)"
      [ "$t" -gt 0 ] && printf 'masks = { generate = "wavy", seed = %d }\n' "$t"
    done
  } >"$folder/terrains.quilt.toml"
}
echo "many terrains, --tiled --godot"
printf '%-34s %9s %9s %11s %10s %12s %9s %11s\n' job batch-ms write-ms batch/write deflate-ms batch/deflate batch-MiB atlas-bytes
for set in "4 64 32 1" "8 64 64 0"; do
  read -r n w h iso <<<"$set"
  in=$work/terrains-$n
  terrain_job "$in" "$n" "$w" "$h" "$iso"
  read -r _ batch_ms write_ms write_ratio <<<"$(time_against_write "$in/terrains.quilt.toml" --tiled --godot)"
  folder=$("$batch" --tiled --godot "$in/terrains.quilt.toml" 2>/dev/null)
  deflate_ms=$("$deflate_floor" --runs "$runs" "$folder/atlas.png" 2>/dev/null)
  atlas_bytes=$(stat -c %s "$folder/atlas.png")
  rm -rf "$folder"
  /usr/bin/time -f %M -o "$work/peak" "$batch" --tiled --godot "$in/terrains.quilt.toml" >/dev/null 2>&1
  kib=$(cat "$work/peak")
  rm -rf "$in/out"
  kind=square; [ "$iso" != 0 ] && kind="isometric, rowShift 1"
  printf '%-34s %9s %9s %11s %10s %12s %9s %11s\n' "$n terrains $w x $h $kind" "$batch_ms" "$write_ms" "$write_ratio" \
    "$deflate_ms" "$(ratio "$batch_ms" "$deflate_ms")" "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')" "$atlas_bytes"
done
