# Without a window manager the message box takes the keyboard itself: after F2 the Return typed
# next closes the "saved" box with no click and no focusing by hand, and then the preview has the
# keyboard again, so Esc ends the run.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)

start_program "$examples"
pick_job isometric-grass-sand.txt
window=$(window_id "$PREVIEW_TITLE")
focus "$window"
tap F2
box=$(window_id "saved")
sleep 0.8  # as after focusing a window by hand: keys typed sooner may be lost
[ "$(xdotool getwindowfocus)" != "$((window))" ] || fail "the preview kept the keyboard while the box is open"
tap Return
for _ in $(seq 50); do
  window_exists "saved" || break
  sleep 0.1
done
window_exists "saved" && fail "Return did not reach the box: it is still open"
[ -s "$examples/grass-iso/11.bmp" ] || fail "F2 did not save grass-iso"

# Focus goes back to the preview by itself.
sleep 0.8
tap Escape
expect_exit 10 "Esc after the box closed"
echo "message focus: ok"
