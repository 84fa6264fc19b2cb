# The preview of a bundled job: title, client size and place, the picture, a resize that shows
# more of it, and both ways out.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)

for job in square-grass-sand.txt isometric-grass-sand.txt; do
  start_program "$examples"
  pick_job "$job"
  window=$(window_id "$PREVIEW_TITLE")
  info=$(xwininfo -id "$window")
  grep -q "Width: 1000" <<<"$info" && grep -q "Height: 700" <<<"$info" || fail "$job: client size: $info"
  grep -q "Absolute upper-left X:  30" <<<"$info" && grep -q "Absolute upper-left Y:  30" <<<"$info" \
    || fail "$job: window position: $info"
  (cd "$examples" && "$QF_TOOLS/render_frame" "$job" "$WORK/expected.bmp")
  expect_picture 5 "$window" "$WORK/expected.bmp" "$job: the expected frame"
  # Resized to twice the size, nothing is stretched: the window shows more of the canvas at 1:1.
  xdotool windowsize --sync "$window" 2000 1400
  read -r left top < <(cd "$examples" && "$QF_TOOLS/render_frame" --canvas "$job" "$WORK/canvas.bmp" 2>/dev/null)
  view_reference "$WORK/canvas.bmp" 1 1 "$left" "$top" 2000 1400 "$WORK/expected-large.png"
  expect_picture 5 "$window" "$WORK/expected-large.png" "$job: resized, more of the canvas at 1:1"
  if [ "$job" = square-grass-sand.txt ]; then
    focus "$window"
    tap Escape
  else
    "$QF_TOOLS/send_close_request" "$window"
  fi
  expect_exit 10 "$job"
done
echo "preview: ok"
