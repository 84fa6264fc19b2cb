#!/usr/bin/env bash
# Art from elsewhere: 96 x 48 diamonds centred on a column (rows 1, 5, 9 ... pixels wide at the
# top, 3, 7 ... at the bottom, columns 1 to 95), cut with ImageMagick from a sheet, with masks
# painted by an anti-aliasing brush. Tiled's renderer draws the sample map with no empty pixel
# where the tiles' shapes lie, and the preview shows the same map. No display needed.
source "$(dirname "$0")/lib.sh"

BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
start_tiled_renderer
mkdir "$WORK/art" && cd "$WORK/art"

# The sheet: two textures side by side, each cut to the diamond and taken out by itself.
diamond='(j < 24 ? abs(i - 48) <= 2 * j : abs(i - 48) <= 2 * (47 - j) + 1)'
convert -size 96x48 xc:black -fx "$diamond" diamond.png
convert -seed 7 -size 96x48 plasma:forestgreen-olivedrab plasma:khaki-tan +append sheet.png
for n in 0 1; do
  convert sheet.png -crop "96x48+$((n * 96))+0" +repage diamond.png -alpha off -compose CopyOpacity -composite "tile-$n.png"
done
# The masks: red with a green part drawn by the anti-aliasing polygon fill.
paint() {
  convert -size 96x48 xc:red -fill lime -draw "polygon $1" "$2"
}
paint "0,0 95,0 1,48 0,48" mask-west.png
paint "48,24 0,48 0,0" mask-southwest.png
paint "48,24 0,0 96,0" mask-northwest.png
cat > odd.quilt.toml <<'JOB'
shape = "isometric"
blend = true
output = "odd"
[[terrain]]
tile = "tile-0.png"
[[terrain]]
tile = "tile-1.png"
masks = { west = "mask-west.png", south_west = "mask-southwest.png", north_west = "mask-northwest.png" }
JOB

folder=$("$BATCH" --tiled --preview "$WORK/preview.png" odd.quilt.toml) || fail "batch run failed"
render_map "$folder/sample.tmx" "$WORK/odd.png" 96 48 "odd diamonds"

# Where the map's cells lie: the diamond of every cell, cell (c, r) at ((c - r + 15) 48, (c + r) 24).
layout=()
for r in $(seq 0 15); do
  for c in $(seq 0 15); do
    layout+=(diamond.png -geometry "+$(((c - r + 15) * 48))+$(((c + r) * 24))" -composite)
  done
done
convert -size 1536x768 xc:black -compose lighten "${layout[@]}" "$WORK/shape.png"
convert "$WORK/odd.png" -alpha extract -threshold 50% "$WORK/odd-alpha.png"
holes=$(convert "$WORK/shape.png" "$WORK/odd-alpha.png" -compose minus_src -composite -format '%[fx:round(mean * w * h)]' info:)
outside=$(convert "$WORK/odd-alpha.png" "$WORK/shape.png" -compose minus_src -composite -format '%[fx:round(mean * w * h)]' info:)
[ "$holes" = 0 ] || fail "Tiled's render of the sample map has $holes empty pixels inside the cells' diamonds"
[ "$outside" = 0 ] || fail "Tiled's render of the sample map has $outside pixels outside the cells' diamonds"
inside=$(convert "$WORK/shape.png" -format '%[fx:round(mean * w * h)]' info:)
echo "Tiled's render: all $inside pixels inside the map's diamonds drawn, none outside"

# The preview's sample map is Tiled's, where both lie in the 1000 x 700 window.
read -r diff size < <(window_diamond_differs "$WORK/preview.png" "$WORK/odd.png" 96 48)
[ "$diff" = 0 ] || fail "the preview's sample map differs from Tiled's render in $diff pixels ($size compared)"
echo "the preview's sample map equals Tiled's render over $size pixels"
