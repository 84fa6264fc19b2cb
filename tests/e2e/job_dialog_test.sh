# The job dialog: its title, its starting folder, cancelling it, a job file that is missing, and a
# TOML job.
source "$(dirname "$0")/lib.sh"

# No display at all: one line on standard error and status 1.
status=0
(unset DISPLAY WAYLAND_DISPLAY; "$QF_BIN" >"$WORK/stdout" 2>"$WORK/stderr") || status=$?
[ "$status" = 1 ] || fail "no display: exit status $status"
[ "$(cat "$WORK/stderr")" = "quiltforge: cannot open display" ] || fail "no display: $(cat "$WORK/stderr")"

start_xvfb
examples=$(copy_examples)

# Cancelled: exit 0, no message, no preview.
start_program "$examples"
dialog=$(window_id "select job")
focus "$dialog"
tap Escape
expect_exit 10 "cancel"
[ ! -s "$WORK/stderr" ] || fail "cancel: the program printed something"

# The dialog starts in the current directory: a bare name is taken from there.
start_program "$examples"
pick_job "missing.txt"
window_id "error" >/dev/null
! window_exists "$PREVIEW_TITLE" || fail "the preview opened for a missing job"
dismiss "error"
expect_exit 10 "missing job"

# A TOML job picked there shows its frame, as the program draws it for that job.
start_program "$examples"
pick_job "isometric-grass-sand.quilt.toml"
window=$(window_id "$PREVIEW_TITLE")
(cd "$examples" && "$QF_TOOLS/render_frame" isometric-grass-sand.quilt.toml "$WORK/expected.bmp")
expect_picture 5 "$window" "$WORK/expected.bmp" "the TOML job's frame"
focus "$window"
tap Escape
expect_exit 10 "the TOML job"
echo "job dialog: ok"
