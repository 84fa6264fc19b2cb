# The preview of a bundled job: title, client size and place, the picture, and both ways out.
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
  # Resized to twice the size, every pixel of the picture becomes a 2 x 2 block.
  xdotool windowsize --sync "$window" 2000 1400
  convert "$WORK/expected.bmp" -sample 200% "$WORK/expected-large.png"
  expect_picture 5 "$window" "$WORK/expected-large.png" "$job: resized, the stretched frame"
  if [ "$job" = square-grass-sand.txt ]; then
    focus "$window"
    tap Escape
  else
    "$QF_TOOLS/send_close_request" "$window"
  fi
  expect_exit 10 "$job"
done
echo "preview: ok"
