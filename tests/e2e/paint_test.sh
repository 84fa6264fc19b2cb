#!/usr/bin/env bash
# Painting the sample map with the real mouse and keys, zoomed and in a resized window: +, 0
# and a resize to 1500 x 1050 as in view_test.sh (the isometric canvas then shows at 1/2, the
# square one, which fits the window, at 1:1), then a left click and a short left drag paint
# the top terrain, Shift+1 makes the bottom one current for the next click, a right click paints
# the bottom terrain. Each screenshot equals the canvas render_frame paints at the same canvas
# pixels, scaled and placed. Ctrl+S saves map.tmx into the job's output folder, and Tiled's
# renderer draws it as the preview's painted map; R brings the fixed map back.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)
start_tiled_renderer

# paint_case JOB OUTPUT: the whole run on one job whose output folder is OUTPUT. The points are
# given in canvas picture pixels (from its top-left corner).
paint_case() {
  local job=$1 output=$2 left top cw ch fx fy down fuzz
  read -r left top < <(cd "$examples" && "$QF_TOOLS/render_frame" --canvas "$job" "$WORK/canvas.bmp" 2>/dev/null)
  read -r cw ch < <(identify -format '%w %h\n' "$WORK/canvas.bmp")
  # 0 fits the canvas at 1:1 when it can, else at 1/2 (both canvases here fit at one of them).
  if [ "$cw" -le 1000 ] && [ "$ch" -le 700 ]; then down=1 fuzz=0; else down=2 fuzz=$HALF_LEVEL_FUZZ; fi
  strokes=()

  # canvas_at PX PY: the canvas coordinates of picture pixel (PX, PY), as render_frame takes them.
  canvas_at() { echo "$(($1 + left)),$(($2 + top))"; }
  # window_at PX PY: the window pixel that shows it, with the picture's corner at (fx, fy).
  window_at() { echo "$((fx + $1 / down)) $((fy + $2 / down))"; }
  # expect_painted WHAT STROKE...: the strokes so far and these make the reference, which must
  # differ from the last one (the stroke changed the map), and the window comes to show it.
  local step=0
  expect_painted() {
    local what=$1
    shift
    strokes+=("$@")
    step=$((step + 1))
    (cd "$examples" && "$QF_TOOLS/render_frame" --canvas "$job" "$WORK/painted-$step.bmp" "${strokes[@]}" >/dev/null 2>"$WORK/render.log") ||
      fail "$job: render_frame refused ${strokes[*]}"
    [ "$(differing_pixels "$WORK/painted-$step.bmp" "$WORK/painted-$((step - 1)).bmp")" != 0 ] ||
      fail "$job: $what changes nothing on the map: pick another place"
    view_reference "$WORK/painted-$step.bmp" 1 "$down" "$fx" "$fy" 1500 1050 "$WORK/expected.png"
    expect_picture 5 "$window" "$WORK/expected.png" "$job: $what" "$fuzz"
  }
  cp "$WORK/canvas.bmp" "$WORK/painted-0.bmp"

  open_at_one_to_one "$examples" "$job" "$WORK/canvas.bmp" "$left" "$top" "$job: opened at 1:1"
  tap plus
  tap 0
  fx=$(( (1000 - (cw + down - 1) / down) / 2 )) fy=$(( (700 - (ch + down - 1) / down) / 2 ))
  xdotool windowsize --sync "$window" 1500 1050
  view_reference "$WORK/canvas.bmp" 1 "$down" "$fx" "$fy" 1500 1050 "$WORK/fit-large.png"
  expect_picture 5 "$window" "$WORK/fit-large.png" "$job: +, 0 and the resize" "$fuzz"

  local p
  for p in "${click[@]}"; do
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(window_at $p) click 1
    expect_painted "a left click at $p" left "$(canvas_at $p)"
  done
  xdotool mousemove --window "$window" $(window_at ${drag[0]} ${drag[1]}) mousedown 1
  sleep 0.1
  xdotool mousemove --window "$window" $(window_at ${drag[2]} ${drag[3]})
  sleep 0.1
  xdotool mouseup 1
  expect_painted "a left drag" left "$(canvas_at ${drag[0]} ${drag[1]})" "$(canvas_at ${drag[2]} ${drag[3]})"
  # Shift+1 chooses the bottom terrain and leaves the view at 1/2.
  xdotool keydown shift
  tap 1
  xdotool keyup shift
  xdotool mousemove --window "$window" $(window_at $bottom_click) click 1
  expect_painted "Shift+1, then a left click at $bottom_click" shift+1 left "$(canvas_at $bottom_click)"
  xdotool mousemove --window "$window" $(window_at $right_click) click 3
  expect_painted "a right click at $right_click" right "$(canvas_at $right_click)"

  # Ctrl+S: the box, and map.tmx in the output folder drawn as the map the canvas shows.
  xdotool keydown ctrl
  tap s
  xdotool keyup ctrl
  dismiss "saved"
  [ -s "$examples/$output/map.tmx" ] && [ -s "$examples/$output/tileset.tsx" ] ||
    fail "$job: Ctrl+S left no map.tmx and tileset.tsx in $output/"
  render_tmx "$examples/$output/map.tmx" "$WORK/tiled.png"
  compare_with_tiled
  echo "$job: Ctrl+S saved $output/map.tmx, drawn as the painted preview"

  # R: the fixed map again.
  focus "$window"
  tap r
  expect_picture 5 "$window" "$WORK/fit-large.png" "$job: R restores the fixed map" "$fuzz"
  tap Escape
  expect_exit 10 "$job: Esc"
  echo "$job: painted: ok"
}

# Isometric diamonds of W x H: the canvas draws cell (0, 0) at (250, 4H + 16), Tiled at
# (15 W / 2, 0); the map's bounding box holds nothing else, and both pictures show all of it.
# tile_size: W and H from the saved tileset.
tile_size() {
  local tsx=$examples/$output/tileset.tsx
  W=$(attribute "$tsx" tilewidth)
  H=$(attribute "$tsx" tileheight)
}

compare_with_tiled_isometric() {
  local W H
  tile_size
  local x=$((250 - 15 * W / 2 - left)) y=$((4 * H + 16 - top))
  convert "$WORK/tiled.png" -background '#444444' -flatten "$WORK/tiled-flat.png"
  convert "$WORK/painted-$step.bmp" -crop "$((16 * W))x$((16 * H))+$x+$y" +repage "$WORK/map-part.png"
  local diff
  diff=$(differing_pixels "$WORK/tiled-flat.png" "$WORK/map-part.png")
  [ "$diff" = 0 ] || fail "$job: Tiled's render of map.tmx differs from the painted canvas in $diff pixels"
}

# Square tiles of W x H: Tiled puts cell (c, r) at (c W, r H), the canvas at
# (20 + c (W - 1), 25 + (r + 4) (H - 1)), each cell's outer pixels shared with its neighbours. Each
# cell's inner part of the canvas goes to its place in Tiled's grid; the borders are left out.
compare_with_tiled_square() {
  local W H diff
  tile_size
  diff=$(square_cells_differ "$WORK/painted-$step.bmp" "$((20 - left))" "$((25 + 4 * (H - 1) - top))" "$W" "$H" "$WORK/tiled.png")
  [ "$diff" = 0 ] || fail "$job: Tiled's render of map.tmx differs from the painted canvas inside its cells in $diff pixels"
}

compare_with_tiled() { compare_with_tiled_isometric; }
click=("680 270")
drag=(760 480 860 430)
bottom_click="300 380"
right_click="820 350"
paint_case isometric-grass-sand.txt grass-iso

compare_with_tiled() { compare_with_tiled_square; }
click=("470 250")
drag=(150 170 300 170)
bottom_click="150 400"
right_click="400 500"
paint_case square-grass-sand.txt grass
