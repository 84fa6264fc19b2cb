#!/usr/bin/env bash
# The preview under a real window manager that adds a frame: the frame's outer corner at
# (30, 30) with the 1000 x 700 client inside it, minimise and maximise offered, the maximise
# button stretching the picture, the close button ending the program with status 0.
source "$(dirname "$0")/lib.sh"
start_xvfb
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
examples=$(copy_examples)

start_program "$examples"
pick_job square-grass-sand.txt
window=$(window_id "$PREVIEW_TITLE")
sleep 0.5  # the frame is drawn around the client after it is mapped
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ "$top" -gt 0 ] || fail "no frame around the preview (extents $left $right $top $bottom)"
info=$(xwininfo -id "$window")
grep -q "Width: 1000" <<<"$info" && grep -q "Height: 700" <<<"$info" || fail "client size: $info"
grep -q "Absolute upper-left X:  $((30 + left))\$" <<<"$info" && grep -q "Absolute upper-left Y:  $((30 + top))\$" <<<"$info" \
  || fail "with a frame of $left, $top the client belongs at ($((30 + left)), $((30 + top))): $info"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
for action in MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE CLOSE; do
  grep -q "_NET_WM_ACTION_$action" <<<"$actions" || fail "the window manager offers no $action: $actions"
done

# The title bar's buttons, from the right: close, maximise, minimise; clicked as a user would.
frame_right=$((30 + left + 1000 + right))
title_y=$((30 + top / 2))
xdotool mousemove $((frame_right - 32)) "$title_y" click 1
for _ in $(seq 50); do
  xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED_VERT && break
  sleep 0.1
done
xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED_VERT || fail "the maximise button did nothing"
sleep 0.5
size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" != 1000x700 ] || fail "maximised, the client is still 1000 x 700"
import -window "$window" "$WORK/maximised.png"
(cd "$examples" && "$QF_TOOLS/render_frame" square-grass-sand.txt "$WORK/expected.bmp")
convert "$WORK/expected.bmp" -sample "$size!" "$WORK/expected-maximised.png"
# Two nearest-neighbour scalers may round a sample position differently at the edges of the
# picture's pixels, so a few in a hundred may differ; a frame that was not stretched differs
# almost everywhere.
differing=$(compare -metric AE "$WORK/maximised.png" "$WORK/expected-maximised.png" null: 2>&1 || true)
pixels=$(( ${size%x*} * ${size#*x} ))
[ "$differing" -lt $((pixels / 50)) ] || fail "maximised ($size): $differing of $pixels pixels differ from the stretched frame"

read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
xdotool mousemove $((${size%x*} + left + right - 10)) $((top / 2)) click 1
expect_exit 10 "the close button"
echo "window frame: ok"
