#!/usr/bin/env bash
# The Tiled files of the bundled jobs, rendered by Tiled's own command-line renderer: the
# isometric sample map is the preview's, pixel for pixel up to a fixed offset; the square one
# has every tile in its cell (Tiled's grid has no one-pixel overlap). No display needed.
source "$(dirname "$0")/lib.sh"

BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
start_tiled_renderer
examples=$(copy_examples)
cd "$examples"

# Isometric: the preview draws cell (0, 0) at (250, 4H + 16); Tiled at (15 W / 2, 0) of a
# 16 W x 16 H picture. Compare where both lie inside the 1000 x 700 preview. The same for the
# PNG job, whose atlas says "nothing here" with alpha instead of black.
for job in isometric-grass-sand.txt isometric-png-grass-sand.txt; do
  folder=$("$BATCH" --tiled --preview "$WORK/preview.bmp" "$job") || fail "batch run failed on $job"
  W=$(attribute "$folder/tileset.tsx" tilewidth)
  H=$(attribute "$folder/tileset.tsx" tileheight)
  render_map "$folder/sample.tmx" "$WORK/iso.png" "$W" "$H" "$job"
  read -r diff size < <(window_diamond_differs "$WORK/preview.bmp" "$WORK/iso.png" "$W" "$H")
  [ "$diff" = 0 ] || fail "$job: the isometric render differs from the preview's sample map in $diff pixels ($size compared)"
  echo "$job: Tiled's render equals the preview's sample map over $size pixels"
done

# Square: each cell of the render is the atlas cell its tile id names, black where transparent.
folder=$("$BATCH" --tiled square-grass-sand.txt) || fail "batch run failed"
W=$(attribute "$folder/tileset.tsx" tilewidth)
H=$(attribute "$folder/tileset.tsx" tileheight)
render_map "$folder/sample.tmx" "$WORK/square.png" "$W" "$H" "square"
read -r -a gids <<<"$(sed -n '/<data/,/<\/data>/p' "$folder/sample.tmx" | grep -v data | tr ',\n' '  ')"
[ ${#gids[@]} = 256 ] || fail "sample.tmx holds ${#gids[@]} cells"
layout=()
for i in "${!gids[@]}"; do
  cell=$((gids[i] - 1))
  layout+=("(" "$folder/atlas.bmp" -crop "${W}x${H}+$((cell % 4 * W))+$((cell / 4 * H))" +repage ")"
           -geometry "+$((i % 16 * W))+$((i / 16 * H))" -composite)
done
convert -size "$((16 * W))x$((16 * H))" xc:black "${layout[@]}" "$WORK/square-expected.png"
convert "$WORK/square.png" -background black -flatten "$WORK/square-tiled.png"
diff=$(differing_pixels "$WORK/square-tiled.png" "$WORK/square-expected.png")
[ "$diff" = 0 ] || fail "the square render has $diff pixels outside their tiles"
echo "square: every tile in its cell"
