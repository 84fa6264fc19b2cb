#!/usr/bin/env bash
# The preview's view of a bundled isometric job, whose canvas reaches left of the window: + zooms
# to 2x about the window's centre, 0 fits the canvas at 1/2, a resize to 1500 x 1050 shows more
# at that scale, 1 is 1:1 again, the right arrow, a middle drag and Ctrl + wheel pan and zoom;
# each screenshot equals the canvas scaled and placed.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)
job=isometric-grass-sand.txt
read -r left top < <(cd "$examples" && "$QF_TOOLS/render_frame" --canvas "$job" "$WORK/canvas.bmp" 2>/dev/null)
[ "$left" -lt 0 ] || fail "the job's canvas does not reach left of x = 0 ($left)"

open_at_one_to_one "$examples" "$job" "$WORK/canvas.bmp" "$left" "$top" "opened at 1:1"

# 2x about (500, 350), then the canvas, wider than the window, fitted at 1/2 and the window resized.
zoom_fit_resize "$window" "$WORK/canvas.bmp" "$left" "$top" 5

# 1:1 about the centre of the larger window.
tap 1
cx=$(( 750 - 2 * (750 - fx) )) cy=$(( 525 - 2 * (525 - fy) ))
view_reference "$WORK/canvas.bmp" 1 1 "$cx" "$cy" 1500 1050 "$WORK/one-large.png"
expect_picture 5 "$window" "$WORK/one-large.png" "1: 1:1 again"

# The arrows, a middle drag and Ctrl + wheel, from the real keyboard and mouse.
tap Right
cx=$((cx - 1500 / 8))
view_reference "$WORK/canvas.bmp" 1 1 "$cx" "$cy" 1500 1050 "$WORK/right.png"
expect_picture 5 "$window" "$WORK/right.png" "right arrow: an eighth of the window"
xdotool mousemove --window "$window" 700 500 mousedown 2
sleep 0.1
xdotool mousemove --window "$window" 680 490
sleep 0.1
xdotool mousemove --window "$window" 660 480 mouseup 2
cx=$((cx - 40)) cy=$((cy - 20))
view_reference "$WORK/canvas.bmp" 1 1 "$cx" "$cy" 1500 1050 "$WORK/dragged.png"
expect_picture 5 "$window" "$WORK/dragged.png" "a middle drag by (-40, -20)"
xdotool mousemove --window "$window" 300 200 keydown ctrl click 4 keyup ctrl
cx=$((300 - 2 * (300 - cx))) cy=$((200 - 2 * (200 - cy)))
view_reference "$WORK/canvas.bmp" 2 1 "$cx" "$cy" 1500 1050 "$WORK/wheel.png"
expect_picture 5 "$window" "$WORK/wheel.png" "Ctrl + wheel: 2x about the pointer"

tap Escape
expect_exit 10 "Esc"
echo "view: ok"
