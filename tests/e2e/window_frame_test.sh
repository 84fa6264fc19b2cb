#!/usr/bin/env bash
# The preview under a real window manager that adds a frame: the frame's outer corner at
# (30, 30) with the 1000 x 700 client inside it, minimise and maximise offered, maximising
# showing more of the canvas at 1:1 (nothing stretched), the window manager's close ending the program with status 0.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_window_manager
trap 'kill "$WM_PID" 2>/dev/null || true; cleanup' EXIT
examples=$(copy_examples)

# frame_extents: "LEFT RIGHT TOP BOTTOM" of the frame the window manager put around the preview.
frame_extents() {
  xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,
}
# The frame is drawn around the client after it is mapped, and the client moved into it.
framed_in_place() {
  local left right top bottom info
  read -r left right top bottom < <(frame_extents) || return 1
  [ "${top:-0}" -gt 0 ] || return 1
  info=$(xwininfo -id "$window")
  grep -q "Absolute upper-left X:  $((30 + left))\$" <<<"$info" && grep -q "Absolute upper-left Y:  $((30 + top))\$" <<<"$info"
}
client_size() {
  xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}
maximised() {
  [[ "$(xprop -id "$window" _NET_WM_STATE)" == *MAXIMIZED_VERT* ]] && [ "$(client_size)" != 1000x700 ]
}

start_program "$examples"
pick_job square-grass-sand.txt
window=$(window_id "$PREVIEW_TITLE")
wait_for 5 "no frame around the preview, or the client not at (30 + left, 30 + top) inside it" framed_in_place
[ "$(client_size)" = 1000x700 ] || fail "client size: $(client_size)"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
for action in MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE CLOSE; do
  grep -q "_NET_WM_ACTION_$action" <<<"$actions" || fail "the window manager offers no $action: $actions"
done

# What the title bar's maximise and close buttons do, asked of the window manager by the
# requests those buttons stand for: where the buttons are drawn depends on the theme.
"$QF_TOOLS/window_manager_request" maximise "$window"
wait_for 5 "the maximise request did nothing" maximised
size=$(client_size)
read -r left top < <(cd "$examples" && "$QF_TOOLS/render_frame" --canvas square-grass-sand.txt "$WORK/canvas.bmp" 2>/dev/null)
view_reference "$WORK/canvas.bmp" 1 1 "$left" "$top" "${size%x*}" "${size#*x}" "$WORK/expected-maximised.png"
expect_picture 5 "$window" "$WORK/expected-maximised.png" "maximised ($size): more of the canvas at 1:1"

"$QF_TOOLS/window_manager_request" close "$window"
expect_exit 10 "the close request"
echo "window frame: ok"
