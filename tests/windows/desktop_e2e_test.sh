# End to end: the real quiltforge.exe under Wine, in its own Xvfb with openbox, driven by real
# key and mouse events, against the Linux build: the job dialog, the preview's picture, its zoom,
# fit, resize, painting the map with the mouse, Ctrl+S's message and R, arrows, drag and wheel,
# F2's files and its message, keys that closed a box, Esc and the close button; no display at
# all; and the unpacked zip started as its README says.
# Usage: bash desktop_e2e_test.sh WINDOWS-PROGRAM LINUX-BUILD-FOLDER WINE-PREFIX ZIP
# The prefix is this test's own: a Wine session keeps the display its first program found, and
# the other Windows tests run without one.
WIN_PROGRAM=$1
LINUX_BUILD=$2
PREFIX=$3
ZIP=$4
WINE_RUN="$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run.sh"
source "$(dirname "$0")/../e2e/lib.sh" "$WIN_PROGRAM" "$LINUX_BUILD/tests"

# activate WINDOW: raised and given the focus by the window manager.
activate() {
  xdotool windowactivate --sync "$1" ||
    fail "the window manager did not activate $1 ($(kill -0 "$WM_PID" 2>/dev/null && echo running || echo gone)): $(cat "$WORK/openbox.log")"
}

# Under Wine the Unix root is drive Z:.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# start_exe PROGRAM FOLDER [ARGUMENT...]: the program through Wine, with FOLDER as its current
# directory; Wine traces each message box's text on standard error.
start_exe() {
  local program=$1 folder=$2
  shift 2
  (cd "$folder" && WINEDEBUG=trace+msgbox exec bash "$WINE_RUN" "$PREFIX" "$program" "$@" \
    >"$WORK/stdout" 2>"$WORK/stderr") &
  QF_PID=$!
}

start_program() {
  start_exe "$WIN_PROGRAM" "$@"
}

# The texts of the message boxes shown so far, one a line, CR LF as "|".
box_texts() {
  sed -n 's/.*:trace:msgbox:MSGBOX_OnInit L"\(.*\)"\r\?$/\1/p' "$WORK/stderr" | sed 's/\\r\\n/|/g; s/\\\\/\\/g'
}

# The client area is 1000 x 700 and the Windows frame's outer corner is at (30, 30). Wine's X
# window is the client area alone; it sits inside Wine's frame of a sizing border (4) and a
# caption (19 more), wherever openbox draws its own, thinner decoration.
check_window_place() {
  local info
  info=$(xwininfo -id "$1")
  grep -q "Width: 1000" <<<"$info" && grep -q "Height: 700" <<<"$info" || fail "$2: client size: $info"
  grep -q "Absolute upper-left X:  34$" <<<"$info" && grep -q "Absolute upper-left Y:  53$" <<<"$info" ||
    fail "$2: the client area is not at (30 + 4, 30 + 23): $info"
}

# expect_same_picture JOB WINDOW: the window's client area comes to show the Linux batch
# command's preview.
expect_same_picture() {
  (cd "$LINUX_JOBS" && "$LINUX_BUILD/quiltforge-batch" --preview "$WORK/expected.bmp" "$1" >/dev/null) ||
    fail "$1: the Linux batch command failed"
  rm -rf "$LINUX_JOBS"/grass*/
  expect_picture 10 "$2" "$WORK/expected.bmp" "$1: the Linux preview"
}

export WINEPREFIX=$PREFIX
stop_wine() { timeout 30 wineserver -k 2>/dev/null || true; timeout 30 wineserver -w 2>/dev/null || true; }

# No display at all: one line on standard error and status 1, and no hanging. Then the session
# without a display ends, so that the next one starts on Xvfb.
status=0
(unset DISPLAY WAYLAND_DISPLAY; WINE_TIMEOUT=180 bash "$WINE_RUN" "$PREFIX" "$WIN_PROGRAM" >"$WORK/stdout" 2>"$WORK/stderr") ||
  status=$?
[ "$status" = 1 ] || fail "no display: exit status $status"
[ "$(grep -v '^wine: \|wine32\|multiarch\|dpkg --add-arch\|apt-get install wine32\|:err:' "$WORK/stderr" | tr -d '\r')" = \
  "quiltforge: cannot open display" ] || fail "no display: $(cat "$WORK/stderr")"
stop_wine

start_xvfb
start_window_manager
trap 'stop_wine; kill "$WM_PID" 2>/dev/null || true; cleanup' EXIT
examples=$(copy_examples)
LINUX_JOBS=$WORK/linux-jobs
cp -r "$examples" "$LINUX_JOBS"

# The job dialog; the job typed as a Windows path, in a folder of its own: its images are found
# only if the dialog left the current directory where the program started.
mkdir "$examples/jobs"
cp "$examples/square-grass-sand.txt" "$examples/jobs/square.txt"
start_program "$examples"
pick_job "$(windows_path "$examples/jobs/square.txt")"
window=$(window_id "$PREVIEW_TITLE" 30)
check_window_place "$window" "square job"
activate "$window"
sleep 0.8  # keys typed sooner after a focus change are lost (F2 below)
expect_same_picture square-grass-sand.txt "$window"
# Resized to twice the size, nothing is stretched: more of the Linux canvas shows at 1:1.
xdotool windowsize --sync "$window" 2000 1400
read -r left top < <(cd "$LINUX_JOBS" && "$QF_TOOLS/render_frame" --canvas square-grass-sand.txt "$WORK/canvas.bmp" 2>/dev/null)
view_reference "$WORK/canvas.bmp" 1 1 "$left" "$top" 2000 1400 "$WORK/expected-large.png"
expect_picture 10 "$window" "$WORK/expected-large.png" "resized, more of the Linux canvas at 1:1"

# F2: the twelve files the Linux batch command writes, and where, with backslashes.
tap F2
box=$(window_id "saved")
expected_text="images saved to|$(windows_path "$examples")\\grass\\"
[ "$(box_texts | tail -n 1)" = "$expected_text" ] || fail "the saved box says '$(box_texts)', not '$expected_text'"
(cd "$LINUX_JOBS" && "$LINUX_BUILD/quiltforge-batch" square-grass-sand.txt >/dev/null) || fail "Linux batch failed"
diff -r "$LINUX_JOBS/grass" "$examples/grass" >"$WORK/diff" || fail "F2's files differ from Linux's: $(cat "$WORK/diff")"
[ "$(ls "$examples/grass" | wc -l)" = 12 ] || fail "F2 wrote $(ls "$examples/grass" | wc -l) files"

# The Esc that closes the box reaches the preview only as a release: it must not end the run.
# The picture redrawn at a new size afterwards shows that frames ran after that release.
focus "$box"
tap Escape
wait_for 10 "the Esc did not close the box" window_gone "saved"
xdotool windowsize --sync "$window" 1000 700
expect_picture 10 "$window" "$WORK/expected.bmp" "after the box closed, the Linux preview at 1:1"
kill -0 "$QF_PID" 2>/dev/null || fail "the Esc that closed the box ended the program"
[ "$(box_texts | wc -l)" = 1 ] || fail "more boxes than one: $(box_texts)"
activate "$window"
sleep 0.8  # keys typed sooner after a focus change are lost
tap Escape
expect_exit 15 "Esc"
[ ! -e "$examples/grass-02" ] || fail "a second export happened"

# A job on the command line opens no dialog; the close button ends the run.
start_program "$examples" isometric-png-grass-sand.txt
window=$(window_id "$PREVIEW_TITLE" 30)
window_exists "select job" && fail "a dialog opened for a job on the command line"
check_window_place "$window" "isometric PNG job"
expect_same_picture isometric-png-grass-sand.txt "$window"
# The view, against the Linux canvas (it reaches left of the window): + is 2x about the centre,
# 0 fits at 1/2, a resize to 1500 x 1050 keeps that scale.
read -r left top < <(cd "$LINUX_JOBS" && "$QF_TOOLS/render_frame" --canvas isometric-png-grass-sand.txt "$WORK/canvas.bmp" 2>/dev/null)
activate "$window"
sleep 0.8  # keys typed sooner after a focus change are lost
zoom_fit_resize "$window" "$WORK/canvas.bmp" "$left" "$top" 10  # against the Linux canvas
# Painting at 1/2, against the Linux canvas painted at the same canvas pixels: a left click, a
# short left drag, Shift+1 and a left click (the bottom terrain), a right click; then Ctrl+S
# says where map.tmx went and R brings the fixed map back. Points are canvas picture pixels.
strokes=()
expect_painted() {
  local what=$1
  shift
  strokes+=("$@")
  (cd "$LINUX_JOBS" && "$QF_TOOLS/render_frame" --canvas isometric-png-grass-sand.txt "$WORK/painted.bmp" "${strokes[@]}" \
    >/dev/null 2>&1) || fail "render_frame refused ${strokes[*]}"
  view_reference "$WORK/painted.bmp" 1 2 "$fx" "$fy" 1500 1050 "$WORK/painted.png"
  expect_picture 10 "$window" "$WORK/painted.png" "$what at 1/2: the Linux canvas painted so" "$HALF_LEVEL_FUZZ"
}
canvas_at() { echo "$(($1 + left)),$(($2 + top))"; }
window_at() { echo "$((fx + $1 / 2)) $((fy + $2 / 2))"; }
xdotool mousemove --window "$window" $(window_at 680 270) click 1
expect_painted "a left click" left "$(canvas_at 680 270)"
xdotool mousemove --window "$window" $(window_at 760 480) mousedown 1
sleep 0.1
xdotool mousemove --window "$window" $(window_at 860 430)
sleep 0.1
xdotool mouseup 1
expect_painted "a left drag" left "$(canvas_at 760 480)" "$(canvas_at 860 430)"
xdotool keydown shift
tap 1
xdotool keyup shift
xdotool mousemove --window "$window" $(window_at 300 380) click 1
expect_painted "Shift+1, a left click" shift+1 left "$(canvas_at 300 380)"
xdotool mousemove --window "$window" $(window_at 820 350) click 3
expect_painted "a right click" right "$(canvas_at 820 350)"
xdotool keydown ctrl
tap s
xdotool keyup ctrl
window_id "saved" >/dev/null
expected_text="map saved to|$(windows_path "$examples")\\grass-iso-png\\"
[ "$(box_texts | tail -n 1)" = "$expected_text" ] || fail "Ctrl+S: the box says '$(box_texts | tail -n 1)', not '$expected_text'"
[ -s "$examples/grass-iso-png/map.tmx" ] || fail "Ctrl+S wrote no map.tmx"
dismiss "saved"
activate "$window"
sleep 0.8
tap r
expect_picture 10 "$window" "$WORK/fit-large.png" "R: the fixed map again at 1/2" "$HALF_LEVEL_FUZZ"
boxes_shown=$(box_texts | wc -l)
# The right arrow (an extended key), a middle drag and Ctrl + wheel.
tap Right
fx=$((fx - 1500 / 8))
view_reference "$WORK/canvas.bmp" 1 2 "$fx" "$fy" 1500 1050 "$WORK/right.png"
expect_picture 10 "$window" "$WORK/right.png" "right arrow at 1/2" "$HALF_LEVEL_FUZZ"
xdotool mousemove --window "$window" 700 500 mousedown 2
sleep 0.1
xdotool mousemove --window "$window" 680 490
sleep 0.1
xdotool mousemove --window "$window" 660 480 mouseup 2
fx=$((fx - 40)) fy=$((fy - 20))
view_reference "$WORK/canvas.bmp" 1 2 "$fx" "$fy" 1500 1050 "$WORK/dragged.png"
expect_picture 10 "$window" "$WORK/dragged.png" "a middle drag by (-40, -20) at 1/2" "$HALF_LEVEL_FUZZ"
xdotool mousemove --window "$window" 300 200 keydown ctrl click 4 keyup ctrl
fx=$((300 - 2 * (300 - fx))) fy=$((200 - 2 * (200 - fy)))
view_reference "$WORK/canvas.bmp" 1 1 "$fx" "$fy" 1500 1050 "$WORK/wheel.png"
expect_picture 10 "$window" "$WORK/wheel.png" "Ctrl + wheel: 1:1 about the pointer"
"$QF_TOOLS/send_close_request" "$window"
expect_exit 15 "close button"
[ "$(box_texts | wc -l)" = "$boxes_shown" ] || fail "the close button showed a box: $(box_texts | tail -n 1)"

# The zip by its README: unpacked, quiltforge.exe started in its own folder (as a double-click
# does) and the classic square job picked from the examples folder. The job's images are found
# beside it, and F2 saves beside it too.
unzip -q "$ZIP" -d "$WORK/unzipped"
zipped=$WORK/unzipped/quiltforge
start_exe "$zipped/quiltforge.exe" "$zipped"
pick_job "$(windows_path "$zipped/examples/square-grass-sand.txt")"
window=$(window_id "$PREVIEW_TITLE" 30)
activate "$window"
sleep 0.8  # keys typed sooner after a focus change are lost (F2 below)
expect_same_picture square-grass-sand.txt "$window"
tap F2
window_id "saved" >/dev/null
expected_text="images saved to|$(windows_path "$zipped/examples")\\grass\\"
[ "$(box_texts | tail -n 1)" = "$expected_text" ] || fail "the zip: the saved box says '$(box_texts)', not '$expected_text'"
[ "$(ls "$zipped/examples/grass" | wc -l)" = 12 ] || fail "the zip: F2 wrote $(ls "$zipped/examples/grass" | wc -l) files"
dismiss "saved"
activate "$window"
sleep 0.8
tap Escape
expect_exit 15 "the zip's program, Esc"

# Jobs given on the command line from the zip's folder: the README's own command, and a classic
# job.
readme_command=$(tr -d '\r' <"$zipped/README.txt" | grep -o -m 1 'quiltforge\.exe examples\\[^ ]*\.quilt\.toml') ||
  fail "the zip's README gives no command line for quiltforge.exe in its folder"
for job in "${readme_command#'quiltforge.exe examples\'}" isometric-grass-sand.txt; do
  start_exe "$zipped/quiltforge.exe" "$zipped" "examples\\$job"
  window=$(window_id "$PREVIEW_TITLE" 30)
  expect_same_picture "$job" "$window"
  "$QF_TOOLS/send_close_request" "$window"
  expect_exit 15 "the zip's program with $job, close button"
  [ "$(box_texts | wc -l)" = 0 ] || fail "the zip's program with $job showed a box: $(box_texts)"
done
echo "windows desktop: ok"
