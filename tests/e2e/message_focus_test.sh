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
wait_for 5 "the box did not take the keyboard" has_focus "$box"
sleep 0.8  # as after focusing a window by hand: keys typed sooner may be lost
tap Return
wait_for 5 "Return did not reach the box: it is still open" window_gone "saved"
[ -s "$examples/grass-iso/11.bmp" ] || fail "F2 did not save grass-iso"

# Focus goes back to the preview by itself.
wait_for 5 "the keyboard did not come back to the preview" has_focus "$window"
sleep 0.8  # as after focusing by hand
tap Escape
expect_exit 10 "Esc after the box closed"
echo "message focus: ok"
