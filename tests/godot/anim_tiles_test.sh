#!/usr/bin/env bash
# Animated sets in a Godot 4 engine: square and isometric, with and without variants, a terrain
# whose tile is a strip of frames and, in the two-terrain jobs, a moving border. The engine loads
# each tileset.tres without a message; anim_tiles.gd finds every tile with a corner of the
# animated terrain moving with the set's frames and durations, no tile in a frame cell, each frame
# where the engine cuts it the cell file --cells wrote, tileset.tsx animating the same; the
# engine's own terrain painting passes paint_variants.gd's checks; and sample.tscn as the engine
# loads it places the tiles of sample.tmx. Runs when GODOT4 names the engine's binary; without it
# the test says so and passes.
#   bash anim_tiles_test.sh QUILTFORGE-BATCH
source "$(dirname "$0")/lib.sh"

# quiet LOG WHAT: the engine printed no error or warning into LOG.
quiet() {
  if grep -q -E 'ERROR|WARNING' "$1"; then
    cat "$1" >&2
    fail "$2: the engine printed a message"
  fi
}

source "$HERE/../e2e/animated_jobs.sh"
write_animated_jobs

# job, the frames' milliseconds, whether it has variants
jobs=(square-2 isometric-2 square-3 isometric-3)
declare -A durations=([square-2]=100,150,200,250 [isometric-2]=150,150,150,150 [square-3]=120,120,120,120 [isometric-3]=90,110,130)
declare -A variants=([square-2]=no [isometric-2]=no [square-3]=yes [isometric-3]=yes)
for job in "${jobs[@]}"; do
  folder=$("$BATCH" --godot --tiled --cells --format png "$job.quilt.toml") || fail "batch run failed on $job"
  cp -r "$folder" "$WORK/project/$job"
done
printf 'config_version=5\n\n[application]\nconfig/name="animation"\n' >"$WORK/project/project.godot"
cp "$HERE/anim_tiles.gd" "$HERE/paint_variants.gd" "$HERE/scene_cells.gd" "$WORK/project/"
godot --import >"$WORK/import.log" 2>&1 || { cat "$WORK/import.log" >&2; fail "the engine did not import the project"; }
# The editor's import prints messages of its own (fonts, locales, its theme); none about tiles.
if grep -i -E -A2 'ERROR|WARNING' "$WORK/import.log" | grep -q -i tile; then
  cat "$WORK/import.log" >&2
  fail "the engine's import printed a message about the tile sets"
fi

for job in "${jobs[@]}"; do
  # Terrain 0's strip is what moves (and in the two-terrain jobs the border over it).
  status=0
  godot --script anim_tiles.gd -- "res://$job/tileset.tres" "res://$job/tileset.tsx" "res://$job" "${durations[$job]}" 0 >"$WORK/anim.log" 2>&1 || status=$?
  line=$(grep -E '^[0-9]+ tiles, ' "$WORK/anim.log" || true)
  if [ "$status" != 0 ] || [ -z "$line" ]; then
    cat "$WORK/anim.log" >&2
    fail "$job: the engine's animations are not the set's"
  fi
  quiet "$WORK/anim.log" "$job: loading tileset.tres"
  echo "$job: $line"

  status=0
  godot --script paint_variants.gd -- "res://$job/tileset.tres" "tsx=res://$job/tileset.tsx" "variants=${variants[$job]}" >"$WORK/paint.log" 2>&1 || status=$?
  line=$(grep -E '^(square|isometric), ' "$WORK/paint.log" || true)
  if [ "$status" != 0 ] || [ -z "$line" ]; then
    cat "$WORK/paint.log" >&2
    fail "$job: painting in the engine went wrong"
  fi
  quiet "$WORK/paint.log" "$job: painting"
  echo "$job: $line"

  godot --script scene_cells.gd -- "res://$job/sample.tscn" >"$WORK/scene.log" 2>&1 || { cat "$WORK/scene.log" >&2; fail "$job: sample.tscn names tiles the tile set lacks"; }
  quiet "$WORK/scene.log" "$job: loading sample.tscn"
  grep -E '^[0-9]+ [0-9]+ [0-9]+$' "$WORK/scene.log" | sort -n -k2 -k1 >"$WORK/scene.txt"
  sed -n '/<data/,/<\/data>/p' "$WORK/project/$job/sample.tmx" | grep -v data | tr ',' '\n' | sed '/^$/d' |
    awk '{ print (NR - 1) % 16, int((NR - 1) / 16), $1 - 1 }' >"$WORK/tmx.txt"
  [ "$(wc -l <"$WORK/tmx.txt")" = 256 ] || fail "$job: sample.tmx holds $(wc -l <"$WORK/tmx.txt") cells"
  diff "$WORK/tmx.txt" "$WORK/scene.txt" >&2 || fail "$job: sample.tscn in the engine and sample.tmx place different tiles"
  echo "$job: sample.tscn as the engine loads it places the tiles of sample.tmx in all 256 cells"
done
