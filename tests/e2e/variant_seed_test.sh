#!/usr/bin/env bash
# V with the real program and keys on a job with variants (two grass tiles, three generated
# borders): the map changes to the one of the next seed, the title and the strip say the seed,
# a save of the job that leaves variant_seed as it was keeps the rolled map, and the seed
# written into the job as variant_seed shows that same map with nothing more to say. A job
# without variants says so and keeps its picture.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)
cd "$examples"
# The first seed V gives from 0 (rolledVariantSeed).
rolled=13579

# A second grass tile, grass mirrored, so that each cell's variant shows.
convert square/grass.bmp -flop BMP3:square/grass-2.bmp
job_text() {  # [LINE]: the job, with LINE at its top
  printf '%s\n' "$@" 'shape = "square"' 'output = "variants"' \
    '[[terrain]]' 'name = "grass"' 'tile = ["square/grass.bmp", "square/grass-2.bmp"]' 'weights = [3, 1]' \
    '[[terrain]]' 'name = "sand"' 'tile = "square/sand.bmp"' 'masks = { generate = "wavy", seed = 3, variants = 3 }'
}
job_text >variants.quilt.toml
job_text "variant_seed = $rolled" >"$WORK/rolled.quilt.toml"
cp "$WORK/rolled.quilt.toml" rolled.quilt.toml
"$QF_TOOLS/render_frame" variants.quilt.toml "$WORK/seed-0.bmp" >/dev/null
"$QF_TOOLS/render_frame" rolled.quilt.toml "$WORK/seed-rolled.bmp" >/dev/null
rm rolled.quilt.toml
[ "$(differing_pixels "$WORK/seed-0.bmp" "$WORK/seed-rolled.bmp")" != 0 ] || fail "the two seeds draw the same map"

# below PICTURE OUT: the picture under the strip's one line (3 + 11 + 3 pixels).
strip=17
below() {
  convert "$1" -crop "1000x$((700 - strip))+0+$strip" +repage "$2"
}
below "$WORK/seed-rolled.bmp" "$WORK/rolled-below.png"
shows_rolled_map() {
  import -window "$window" "$WORK/screen.png" 2>/dev/null && below "$WORK/screen.png" "$WORK/screen-below.png" &&
    [ "$(differing_pixels "$WORK/screen-below.png" "$WORK/rolled-below.png")" = 0 ]
}

start_program "$examples" variants.quilt.toml
window=$(window_id "$PREVIEW_TITLE")
expect_picture 5 "$window" "$WORK/seed-0.bmp" "at start: the map of variant_seed 0"
focus "$window"

tap v
window=$(window_id "$PREVIEW_TITLE  variant_seed = $rolled: write it into the job to keep this map" 5)
wait_for 5 "after V the window does not show the map of variant_seed = $rolled" shows_rolled_map
cp "$WORK/screen.png" "$WORK/after-v.png"
# The strip lies where the picture had none.
[ "$(differing_pixels "$WORK/after-v.png" "$WORK/seed-rolled.bmp")" != 0 ] || fail "no strip over the map after V"
echo "V: the map of seed $rolled, and the seed on the strip and in the title"

# A save of the job that leaves variant_seed as it was: the rolled map stays.
job_text "# saved again" >variants.quilt.toml.new
mv variants.quilt.toml.new variants.quilt.toml
sleep 1
window=$(window_id "$PREVIEW_TITLE  variant_seed = $rolled: write it into the job to keep this map" 5)
shows_rolled_map || fail "a save of the job without variant_seed lost the rolled map"

# The seed written into the job: the same map, and nothing more to say.
cp "$WORK/rolled.quilt.toml" variants.quilt.toml.new
mv variants.quilt.toml.new variants.quilt.toml
window=$(window_id "$PREVIEW_TITLE" 5)
expect_picture 5 "$window" "$WORK/seed-rolled.bmp" "variant_seed = $rolled written into the job"
echo "the seed written into the job keeps the map"
tap Escape
expect_exit 5 "Esc"

# No variants: V says so, and the map below the strip is the one before.
start_program "$examples" square-grass-sand.quilt.toml
window=$(window_id "$PREVIEW_TITLE")
"$QF_TOOLS/render_frame" square-grass-sand.quilt.toml "$WORK/plain.bmp" >/dev/null
expect_picture 5 "$window" "$WORK/plain.bmp" "a job without variants at start"
focus "$window"
tap v
window=$(window_id "$PREVIEW_TITLE  V: this job has no variants to roll" 5)
below "$WORK/plain.bmp" "$WORK/plain-below.png"
import -window "$window" "$WORK/screen.png"
below "$WORK/screen.png" "$WORK/screen-below.png"
[ "$(differing_pixels "$WORK/screen-below.png" "$WORK/plain-below.png")" = 0 ] || fail "V changed the map of a job without variants"
tap Escape
expect_exit 5 "Esc"
echo "variant seed: ok"
