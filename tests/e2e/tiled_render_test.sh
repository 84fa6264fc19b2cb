#!/usr/bin/env bash
# The Tiled files of the bundled jobs, rendered by Tiled's own command-line renderer: the
# isometric sample map is the preview's, pixel for pixel up to a fixed offset; the square one
# has every tile in its cell (Tiled's grid has no one-pixel overlap). No display needed.
source "$(dirname "$0")/lib.sh"

BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
examples=$(copy_examples)
cd "$examples"

# attribute FILE NAME: the first value of NAME="..." in FILE.
attribute() {
  grep -o "$2=\"[^\"]*\"" "$1" | head -n 1 | cut -d'"' -f2
}

render() {
  tmxrasterizer "$1" "$2" >"$WORK/tiled.log" 2>&1 || { cat "$WORK/tiled.log" >&2; fail "tmxrasterizer failed on $1"; }
}

# differing_pixels A B: how many pixels differ between two pictures of one size.
differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Isometric: the preview draws cell (0, 0) at (250, 4H + 16); Tiled at (15 W / 2, 0) of a
# 16 W x 16 H picture. Compare where both lie inside the 1000 x 700 preview. The same for the
# PNG job, whose atlas says "nothing here" with alpha instead of black.
for job in isometric-grass-sand.txt isometric-png-grass-sand.txt; do
  folder=$("$BATCH" --tiled --preview "$WORK/preview.bmp" "$job") || fail "batch run failed on $job"
  W=$(attribute "$folder/tileset.tsx" tilewidth)
  H=$(attribute "$folder/tileset.tsx" tileheight)
  render "$folder/sample.tmx" "$WORK/iso.png"
  [ "$(identify -format %wx%h "$WORK/iso.png")" = "$((16 * W))x$((16 * H))" ] || fail "$job: render of the wrong size"
  dx=$((250 - 15 * (W / 2))) dy=$((4 * H + 16))
  x0=$((dx > 0 ? dx : 0)) y0=$dy
  x1=$((dx + 16 * W < 1000 ? dx + 16 * W : 1000)) y1=$((dy + 16 * H < 700 ? dy + 16 * H : 700))
  size=$((x1 - x0))x$((y1 - y0))
  convert "$WORK/iso.png" -crop "$size+$((x0 - dx))+$((y0 - dy))" +repage -background '#444444' -flatten "$WORK/iso-tiled.png"
  convert "$WORK/preview.bmp" -crop "$size+$x0+$y0" +repage "$WORK/iso-preview.png"
  diff=$(differing_pixels "$WORK/iso-tiled.png" "$WORK/iso-preview.png")
  [ "$diff" = 0 ] || fail "$job: the isometric render differs from the preview's sample map in $diff pixels ($size compared)"
  echo "$job: Tiled's render equals the preview's sample map over $size pixels"
done

# Square: each cell of the render is the atlas cell its tile id names, black where transparent.
folder=$("$BATCH" --tiled square-grass-sand.txt) || fail "batch run failed"
W=$(attribute "$folder/tileset.tsx" tilewidth)
H=$(attribute "$folder/tileset.tsx" tileheight)
render "$folder/sample.tmx" "$WORK/square.png"
[ "$(identify -format %wx%h "$WORK/square.png")" = "$((16 * W))x$((16 * H))" ] || fail "square render of the wrong size"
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
