# A TOML job with the real program: started from another folder on a job that names its images
# relative to itself and asks for the classic composition, it shows the frame the classic job of
# the same images shows, follows a
# saved mask like the classic job, and names the job's line and key when a mask is cut short.
source "$(dirname "$0")/lib.sh"
start_xvfb
examples=$(copy_examples)
classic=isometric-grass-sand.txt
mask=isometric/mask-west.bmp
BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
mkdir "$WORK/jobs"
cat >"$WORK/jobs/grass.quilt.toml" <<'TOML'
textures = "turned"
shape = "isometric"
row_shift = 1

[[terrain]]
name = "grass"
tile = "../examples/isometric/grass.bmp"

[[terrain]]
name = "sand"
tile = "../examples/isometric/sand.bmp"
masks = { west = "../examples/isometric/mask-west.bmp", south_west = "../examples/isometric/mask-southwest.bmp", north_west = "../examples/isometric/mask-northwest.bmp" }
TOML

# same_picture WHEN [JOB]: the window shows what render_frame draws for the classic job's files as
# they are, or for JOB's (with a warning, whose strip names the masks as the job does).
same_picture() {
  (cd "$examples" && "$QF_TOOLS/render_frame" "${2:-$classic}" "$WORK/expected.bmp")
  expect_picture 5 "$window" "$WORK/expected.bmp" "$1: the frame of ${2:-the classic job}"
}

start_program "$WORK" jobs/grass.quilt.toml
window=$(window_id "$PREVIEW_TITLE")
same_picture "at start"

cp "$examples/isometric/mask-southwest.bmp" "$examples/$mask.new"
mv "$examples/$mask.new" "$examples/$mask"
same_picture "after a mask was saved" "$WORK/jobs/grass.quilt.toml"
# The south-west mask in the west mask's place: the tiles no longer join, and the title says so.
seams=$("$BATCH" --check "$WORK/jobs/grass.quilt.toml") && fail "the tiles still join: $seams"
window_id "$PREVIEW_TITLE  warning: $seams" 5 >/dev/null

cp "$examples/$mask" "$WORK/whole.bmp"
head -c 100 "$WORK/whole.bmp" >"$examples/$mask"
window_id "$PREVIEW_TITLE  grass.quilt.toml:12: terrain 2 masks.west: '../examples/$mask' is cut short  warning: $seams" 5 >/dev/null
kill -0 "$QF_PID" 2>/dev/null || fail "the program ended on a cut-short mask"

cp "$WORK/whole.bmp" "$examples/$mask"
window=$(window_id "$PREVIEW_TITLE  warning: $seams" 5)
same_picture "after the mask was written back" "$WORK/jobs/grass.quilt.toml"

focus "$window"
tap Escape
expect_exit 10 "TOML job"
echo "TOML job: ok"
