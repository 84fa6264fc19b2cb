# F2 in the preview: twelve files in grass/, then grass-02/, and holding F2 saves once.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)

start_program "$examples"
pick_job square-grass-sand.txt
window=$(window_id "$PREVIEW_TITLE")
focus "$window"
tap F2
dismiss "saved"
for n in 00 01 02 03 04 05 06 07 08 09 10 11; do
  [ -s "$examples/grass/$n.bmp" ] || fail "grass/$n.bmp missing"
done
[ "$(ls "$examples/grass" | wc -l)" = 12 ] || fail "grass/ holds more than the twelve tiles"

focus "$window"
tap F2
dismiss "saved"
[ -s "$examples/grass-02/11.bmp" ] || fail "the second export did not write grass-02"

# Held past the auto-repeat delay, still one export.
focus "$window"
xdotool keydown F2
sleep 1.5  # well past the ~0.6 s after which Xvfb repeats the key
xdotool keyup F2
dismiss "saved"
[ -d "$examples/grass-03" ] || fail "holding F2 did not save"

# Esc ends the run once every key before it is handled: a second save would be on disk by then
# (or its box would take the Esc, and the program would not end).
focus "$window"
tap Escape
expect_exit 10 "end"
[ ! -d "$examples/grass-04" ] || fail "holding F2 saved twice"
echo "export: ok"
