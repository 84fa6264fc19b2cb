#!/usr/bin/env bash
# Makes the README's screenshots, the real program under Xvfb on the bundled jobs (one with its
# sample map painted and zoomed), Tiled's renders of two sample maps, and its pictures of
# generated masks: the rule that makes them join, and the three styles in the preview.
# Usage (after make build): bash scripts/readme-screenshots.sh
cd "$(dirname "$0")/.."
set -- "$PWD/build/quiltforge" "$PWD/build/tests"
source tests/e2e/lib.sh
start_xvfb
examples=$(copy_examples)
for job in square isometric; do
  start_program "$examples"
  pick_job "$job-grass-sand.txt"
  window=$(window_id "$PREVIEW_TITLE")
  focus "$window"
  import -window "$window" "docs/preview-$job.png"
  tap Escape
  expect_exit 10 "$job"
done
# The isometric job's sample map zoomed to 2x about the window's centre and painted with the
# mouse: a sand stroke into the grass, Shift+1 and a grass stroke across the sand, Shift+2 and a
# sand dab.
start_program "$examples" isometric-grass-sand.txt
window=$(window_id "$PREVIEW_TITLE")
focus "$window"
drag() {  # from-x from-y to-x to-y
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  sleep 0.1
  xdotool mousemove --window "$window" "$3" "$4"
  sleep 0.1
  xdotool mouseup 1
  sleep 0.1
}
shift_tap() { xdotool keydown shift; tap "$1"; xdotool keyup shift; }
tap plus
drag 450 180 700 300
shift_tap 1
drag 100 300 450 330
shift_tap 2
drag 650 540 650 540
sleep 0.5
import -window "$window" docs/preview-painted.png
tap Escape
expect_exit 10 "painted"

# Tiled's render of the isometric job's sample map.
batch=$PWD/build/quiltforge-batch
folder=$(cd "$examples" && "$batch" --tiled isometric-grass-sand.txt)
QT_QPA_PLATFORM=offscreen tmxrasterizer "$folder/sample.tmx" docs/tiled-isometric.png
# And of the job of variants: each cell's variant as its variant_seed deals them out.
folder=$(cd "$examples" && "$batch" --tiled square-variants.quilt.toml)
QT_QPA_PLATFORM=offscreen tmxrasterizer "$folder/sample.tmx" docs/tiled-variants.png

# Generated masks: the rule they keep, drawn by tests/tools/mask_rule_picture from wavy masks of
# both shapes, and the three styles as the preview shows them.
generated_job() {  # file, shape lines, tile folder, style, roughness
  cat >"$examples/$1" <<JOB
$2
[[terrain]]
tile = "$3/grass.bmp"
[[terrain]]
tile = "$3/sand.bmp"
masks = { generate = "$4", seed = 7, roughness = $5 }
JOB
}
generated_job rule-square.quilt.toml 'shape = "square"' square wavy 0.8
generated_job rule-isometric.quilt.toml $'shape = "isometric"\nrow_shift = 1' isometric wavy 0.8
for shape in square isometric; do
  build/tests/mask_rule_picture "$examples/rule-$shape.quilt.toml" "$examples/rule-$shape.png"
done
convert -background '#444444' -gravity center "$examples/rule-square.png" "$examples/rule-isometric.png" -append \
  -depth 8 docs/mask-rule.png
styles=()
for style in straight wavy ragged; do
  generated_job "$style.quilt.toml" 'shape = "square"' square "$style" 1
  "$batch" --preview "$examples/$style.png" "$examples/$style.quilt.toml" >/dev/null
  # The tiles and the sample map, without the empty rest of the frame.
  convert "$examples/$style.png" -trim +repage "$examples/$style-cropped.png"
  styles+=(-label "generate = \"$style\"" "$examples/$style-cropped.png")
done
montage -background '#444444' -fill white -font DejaVu-Sans -pointsize 22 "${styles[@]}" -tile 3x1 -geometry +14+14 \
  -depth 8 docs/mask-styles.png
echo "wrote docs/preview-square.png, docs/preview-isometric.png, docs/preview-painted.png, docs/tiled-isometric.png, docs/mask-rule.png and docs/mask-styles.png"
