#!/usr/bin/env bash
# Jobs of three and four terrains made from the bundled images (square, isometric with the row
# shift, isometric PNG), their sample.tmx rendered by Tiled's command-line renderer: the
# isometric map is the preview's sample map pixel for pixel, cropped out of the canvas where the
# preview places it; the square one shows in each cell, inside the one-pixel border the
# preview's cells overlap on, what the preview shows there. No display needed.
source "$(dirname "$0")/lib.sh"

start_tiled_renderer
BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
examples=$(copy_examples)
cd "$examples"

# terrain NAME TILE [MASKS]: a [[terrain]] table; without MASKS it takes the masks of the one below.
terrain() {
  printf '\n[[terrain]]\nname = "%s"\ntile = "%s"\n' "$1" "$2"
  [ -z "${3:-}" ] || printf 'masks = %s\n' "$3"
}

# job NAME TERRAINS HEADER TERRAIN-LINES...: writes NAME.quilt.toml with the first TERRAINS terrains.
job() {
  local name=$1 count=$2
  { printf '%s\noutput = "%s"\n' "$3" "$name"; shift 3; local i
    for ((i = 0; i < count; i++)); do eval "terrain $1"; shift; done; } >"$name.quilt.toml"
}

square_masks='{ west = "square/mask-west.bmp", south_west = "square/mask-southwest.bmp" }'
iso_masks='{ west = "isometric/mask-west.bmp", south_west = "isometric/mask-southwest.bmp", north_west = "isometric/mask-northwest.bmp" }'
png_masks='{ west = "isometric-png/mask-west.png", south_west = "isometric-png/mask-southwest.png", north_west = "isometric-png/mask-northwest.png" }'

for n in 3 4; do
  job "square-$n" "$n" 'shape = "square"' \
    "water terrains/water.bmp" "sand terrains/sand.bmp '$square_masks'" \
    "grass terrains/grass.bmp '{ generate = \"wavy\", seed = 5 }'" "rock terrains/rock.bmp"
  job "iso-$n" "$n" $'shape = "isometric"\nrow_shift = 1' \
    "grass isometric/grass.bmp" "sand isometric/sand.bmp '$iso_masks'" \
    "moss isometric/grass.bmp '{ generate = \"wavy\", seed = 3 }'" "dune isometric/sand.bmp"
  job "png-$n" "$n" $'shape = "isometric"\nrow_shift = 1' \
    "grass isometric-png/grass.png" "sand isometric-png/sand.png '$png_masks'" \
    "moss isometric-png/grass.png '{ generate = \"ragged\", seed = 9 }'" "dune isometric-png/sand.png '$png_masks'"
done

for n in 3 4; do
  for name in "square-$n" "iso-$n" "png-$n"; do
    jobfile=$name.quilt.toml
    folder=$("$BATCH" --tiled "$jobfile") || fail "batch run failed on $jobfile"
    grep -q "<wangcolor name=\"grass\"" "$folder/tileset.tsx" || fail "$jobfile: tileset.tsx lacks its terrains"
    [ "$(grep -c '<wangcolor ' "$folder/tileset.tsx")" = "$n" ] || fail "$jobfile: tileset.tsx lacks $n terrains"
    read -r left top < <("$QF_TOOLS/render_frame" --canvas "$jobfile" "$WORK/canvas.bmp") || fail "render_frame failed on $jobfile"
    read -r mx my W H < <("$QF_TOOLS/sample_map_place" "$jobfile") || fail "sample_map_place failed on $jobfile"
    render_map "$folder/sample.tmx" "$WORK/tiled.png" "$W" "$H" "$jobfile"
    x=$((mx - left)) y=$((my - top))
    if [ "${name%-*}" = square ]; then
      # Tiled puts cell (c, r) at (c W, r H), the preview at (x + c (W - 1), y + r (H - 1)).
      diff=$(square_cells_differ "$WORK/canvas.bmp" "$x" "$y" "$W" "$H" "$WORK/tiled.png")
      [ "$diff" = 0 ] || fail "$jobfile: Tiled's render differs from the preview's sample map inside its cells in $diff pixels"
      echo "$jobfile: Tiled's render shows the preview's sample map in every cell"
      continue
    else
      # Tiled's cell (0, 0) has its top-left at (15 W / 2, 0) of the 16 W x 16 H picture.
      convert "$WORK/canvas.bmp" -crop "$((16 * W))x$((16 * H))+$((x - 15 * (W / 2)))+$y" +repage "$WORK/preview.png"
      convert "$WORK/tiled.png" -background '#444444' -flatten "$WORK/tiled-flat.png"
    fi
    [ "$(identify -format %wx%h "$WORK/preview.png")" = "$((16 * W))x$((16 * H))" ] || fail "$jobfile: the canvas does not hold the whole map"
    diff=$(differing_pixels "$WORK/tiled-flat.png" "$WORK/preview.png")
    [ "$diff" = 0 ] || { cp "$WORK/tiled-flat.png" "$WORK/preview.png" "${TMPDIR:-/tmp}/"; fail "$jobfile: Tiled's render differs from the preview's sample map in $diff pixels"; }
    echo "$jobfile: Tiled's render equals the preview's sample map"
  done
done
