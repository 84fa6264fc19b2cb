#!/usr/bin/env bash
# An animated job with the real program and keys: water as a strip of four frames beside sand
# whose border moves. Over time the window shows the frames in turn, each exactly as the preview
# draws that frame; P stops it on one frame, which stays, and the title and the strip say so;
# P again shows the next frame; Shift+P plays again.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)
cd "$examples"

# The water moved along by 8 pixels a frame, four frames side by side.
convert terrains/water.bmp \( +clone -roll +8+0 \) \( +clone -roll +8+0 \) \( +clone -roll +8+0 \) +append \
  BMP3:water-strip.bmp
printf '%s\n' 'shape = "square"' 'output = "water"' 'frame_ms = 400' \
  '[[terrain]]' 'name = "water"' 'tile = "water-strip.bmp"' 'frames = 4' \
  '[[terrain]]' 'name = "sand"' 'tile = "terrains/sand.bmp"' 'masks = { generate = "wavy", seed = 3, animate = true }' \
  >water.quilt.toml
for f in 0 1 2 3; do
  "$QF_TOOLS/render_frame" --frame "$f" water.quilt.toml "$WORK/frame-$f.bmp"
done
[ "$(differing_pixels "$WORK/frame-0.bmp" "$WORK/frame-1.bmp")" != 0 ] || fail "frames 0 and 1 are drawn the same"

# pixels PICTURE [below]: a hash of the picture's pixels (with "below", of those under the strip's
# one line: 3 + 11 + 3 pixels), quick enough to look at the window several times a frame.
strip=17
pixels() {
  local crop=()
  [ "${2:-}" = below ] && crop=(-crop "1000x$((700 - strip))+0+$strip" +repage)
  convert "$1" "${crop[@]}" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}
for f in 0 1 2 3; do
  whole[$f]=$(pixels "$WORK/frame-$f.bmp")
  under[$f]=$(pixels "$WORK/frame-$f.bmp" below)
done

# shown_frame [below]: the frame the window shows now, 0 to 3 (with "below", under the strip),
# or "none" when it is none of them.
shown_frame() {
  import -window "$window" "$WORK/screen.png" 2>/dev/null || { echo none; return; }
  local now
  now=$(pixels "$WORK/screen.png" "${1:-}")
  for f in 0 1 2 3; do
    if [ "${1:-}" = below ]; then [ "$now" = "${under[$f]}" ] && { echo "$f"; return; }
    else [ "$now" = "${whole[$f]}" ] && { echo "$f"; return; }; fi
  done
  echo none
}
# frames_seen SECONDS: the frames the window showed, in order, once each time it changed.
frames_seen() {
  local deadline=$(( ${EPOCHREALTIME//[.,]/} + $1 * 1000000 )) last= now
  while [ "${EPOCHREALTIME//[.,]/}" -lt "$deadline" ]; do
    now=$(shown_frame "${2:-}")
    [ "$now" != "$last" ] && printf '%s ' "$now"
    last=$now
  done
}
paused_title() {  # FRAME
  echo "$PREVIEW_TITLE  paused at frame $1 (frames 0 to 3): P shows the next frame, Shift+P plays"
}
paused_at() {  # the frame of the paused title the window has
  for f in 0 1 2 3; do window_exists "$(paused_title "$f")" && { echo "$f"; return 0; }; done
  return 1
}

start_program "$examples" water.quilt.toml
window=$(window_id "$PREVIEW_TITLE")
# The first picture, on black, is none of the frames.
shows_a_frame() { [ "$(shown_frame "${1:-}")" != none ]; }
wait_for 5 "the window shows none of the frames" shows_a_frame
seen=$(frames_seen 4)
echo "playing, frames seen: $seen"
[[ " $seen " != *" none "* ]] || fail "the window showed a picture that is none of the frames: $seen"
# At 400 ms a frame, 4 s go round the loop more than twice: every frame, in order.
[[ "$seen" == *"0 1 2 3 0"* || "$seen" == *"1 2 3 0 1"* || "$seen" == *"2 3 0 1 2"* || "$seen" == *"3 0 1 2 3"* ]] ||
  fail "the frames did not play in order: $seen"

focus "$window"
tap p
wait_for 5 "P gave no paused title" paused_at
at=$(paused_at)
window=$(window_id "$(paused_title "$at")")
seen=$(frames_seen 2 below)
echo "paused at frame $at, frames seen: $seen"
[ "$seen" = "$at " ] || fail "paused at frame $at, the window showed: $seen"

tap p
next=$(( (at + 1) % 4 ))
window=$(window_id "$(paused_title "$next")" 5)
seen=$(frames_seen 1 below)
[ "$seen" = "$next " ] || fail "P while paused: frame $next expected, the window showed: $seen"
echo "P while paused: frame $next"

xdotool keydown shift
tap p
xdotool keyup shift
window=$(window_id "$PREVIEW_TITLE" 5)
seen=$(frames_seen 2)
echo "Shift+P, frames seen: $seen"
[[ "$seen" =~ [0-3]\ [0-3]\ [0-3] ]] || fail "Shift+P did not play again: $seen"
tap Escape
expect_exit 5 "Esc"
echo "animation: ok"
