# The artist's loop with the real program: started with a job on the command line, it shows
# each save of a mask, keeps running with the reason in its title and in the window while a
# mask is cut short, and takes the plain title back once the file is whole again.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)
job=isometric-grass-sand.txt
mask=isometric/mask-west.bmp
BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch

# same_picture WHEN: the window comes to show what render_frame draws for the job's files as
# they are.
same_picture() {
  (cd "$examples" && "$QF_TOOLS/render_frame" "$job" "$WORK/expected.bmp")
  expect_picture 5 "$window" "$WORK/expected.bmp" "$1: the expected frame"
}

# pixels_differ A B: how many pixels of two screenshots differ.
pixels_differ() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

start_program "$examples" "$job"
window=$(window_id "$PREVIEW_TITLE")  # no dialog: the job came from the command line
same_picture "at start"
cp "$WORK/screen.png" "$WORK/before.png"

# Another mask saved over the west mask, the way many paint programs save: a new file renamed
# over the old one.
cp "$examples/isometric/mask-southwest.bmp" "$examples/$mask.new"
mv "$examples/$mask.new" "$examples/$mask"
same_picture "after the save"
[ "$(pixels_differ "$WORK/before.png" "$WORK/screen.png")" != 0 ] || fail "the new mask changed nothing on screen"
cp "$WORK/screen.png" "$WORK/good.png"
# The south-west mask in the west mask's place: the tiles no longer join, and the title says so
# after any other reason.
seams=$(cd "$examples" && "$BATCH" --check "$job") && fail "the tiles still join: $seams"
window_id "$PREVIEW_TITLE  warning: $seams" 5 >/dev/null

# Cut short, as in the middle of a save: the program stays, with the reason in its title.
cp "$examples/$mask" "$WORK/whole.bmp"
head -c 100 "$WORK/whole.bmp" >"$examples/$mask"
window_id "$PREVIEW_TITLE  can't load '$mask'!  warning: $seams" 5 >/dev/null
kill -0 "$QF_PID" 2>/dev/null || fail "the program ended on a cut-short mask"
window_exists "error" && fail "a message box opened during the save"
# The reason and the warning lie on two lines of the strip over the window's top (3 + 2 x 11 + 3
# pixels), where the warning alone took one; below them the picture is the last good one. The
# title changes before the frame that shows the strip is presented: the picture is waited for.
strip=28
reason_shown() {
  import -window "$window" "$WORK/kept.png" && [ "$(pixels_differ "$WORK/good.png" "$WORK/kept.png")" != 0 ]
}
wait_for 5 "the reason is not in the window" reason_shown
convert "$WORK/good.png" -crop "1000x$((700 - strip))+0+$strip" +repage "$WORK/good-below.png"
convert "$WORK/kept.png" -crop "1000x$((700 - strip))+0+$strip" +repage "$WORK/kept-below.png"
[ "$(pixels_differ "$WORK/good-below.png" "$WORK/kept-below.png")" = 0 ] || fail "the last good tiles were not kept"

# Written back whole: the title without the reason again, and the picture of the whole file.
cp "$WORK/whole.bmp" "$examples/$mask"
window=$(window_id "$PREVIEW_TITLE  warning: $seams" 5)
same_picture "after the mask was written back"

focus "$window"
tap Escape
expect_exit 10 "live reload"
echo "live reload: ok"
