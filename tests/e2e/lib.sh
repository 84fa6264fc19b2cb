# Shared by the end-to-end tests: the real binary in its own Xvfb, driven by real key events.
# Each test script is run as: bash TEST.sh QUILTFORGE-BINARY TOOLS-FOLDER
set -euo pipefail

QF_BIN=$1
QF_TOOLS=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-e2e-XXXXXX")
XVFB_PID=
QF_PID=

cleanup() {
  [ -n "$QF_PID" ] && kill "$QF_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "${TMPDIR:-/tmp}/quiltforge-e2e-failure.png" 2>/dev/null || true
    echo "screen at the failure: ${TMPDIR:-/tmp}/quiltforge-e2e-failure.png" >&2
  fi
  [ -f "$WORK/stderr" ] && { echo "--- program stderr:" >&2; cat "$WORK/stderr" >&2; }
  exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: runs COMMAND every 50 ms until it succeeds; fails
# with DESCRIPTION once SECONDS have passed without that.
wait_for() {
  local seconds=$1 description=$2
  shift 2
  local deadline=$(( ${EPOCHREALTIME//[.,]/} + seconds * 1000000 ))
  until "$@"; do
    [ "${EPOCHREALTIME//[.,]/}" -lt "$deadline" ] || fail "$description (waited $seconds s)"
    sleep 0.05
  done
}

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 2100x1500x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  # Xvfb writes its display number once it accepts clients.
  wait_for 10 "Xvfb did not start" test -s "$WORK/display"
  export DISPLAY=":$(cat "$WORK/display")"
  # GTK otherwise floods standard error and records the chosen job among the user's recent files.
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$WORK/home"
  mkdir -p "$HOME"
}

# start_window_manager: openbox on the display, returning once it manages windows (until then
# a request to activate a window is refused); WM_PID is its process.
start_window_manager() {
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  wait_for 10 "openbox did not start" window_manager_running
}
window_manager_running() {
  [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]
}

# A copy of the examples to run in, so outputs land in the temporary folder.
copy_examples() {
  cp -r examples "$WORK/examples"
  rm -rf "$WORK"/examples/grass*/
  echo "$WORK/examples"
}

# start_program FOLDER [ARGUMENT...]: the program with FOLDER as its current directory.
start_program() {
  local folder=$1
  shift
  (cd "$folder" && exec "$QF_BIN" "$@" >"$WORK/stdout" 2>"$WORK/stderr") &
  QF_PID=$!
}

program_ended() {
  ! kill -0 "$QF_PID" 2>/dev/null
}

# wait_exit SECONDS: waits for the program to end and sets EXIT_STATUS.
wait_exit() {
  wait_for "$1" "the program did not end" program_ended
  EXIT_STATUS=0
  wait "$QF_PID" || EXIT_STATUS=$?
  QF_PID=
}

# expect_exit SECONDS WHAT: the program ends with status 0.
expect_exit() {
  wait_exit "$1"
  [ "$EXIT_STATUS" = 0 ] || fail "$2: exit status $EXIT_STATUS"
}

# mapped_window TITLE: prints the id of the viewable top-level window with exactly that title;
# fails (quietly) if there is none.
mapped_window() {
  local tree id
  tree=$(xwininfo -root -tree)
  id=$(grep -F "\"$1\": (" <<<"$tree" | awk '{print $1; exit}')
  [ -n "$id" ] && [[ "$(xwininfo -id "$id" 2>/dev/null)" == *"Map State: IsViewable"* ]] && echo "$id"
}

# window_id TITLE [SECONDS]: the id of the mapped top-level window with exactly that title.
window_id() {
  wait_for "${2:-15}" "no window titled '$1'" mapped_window "$1" >/dev/null
  mapped_window "$1"
}

# Whole outputs in variables: grep -q ending a pipe early fails it under pipefail.
window_exists() {
  local tree
  tree=$(xwininfo -root -tree)
  grep -qF "\"$1\": (" <<<"$tree"
}

window_gone() {
  ! window_exists "$1"
}

# has_focus WINDOW: the keyboard focus is on that window.
has_focus() {
  [ "$(xdotool getwindowfocus)" = "$(($1))" ]
}

# Focus a window and wait until typing into it is safe.
focus() {
  xdotool windowfocus --sync "$1"
  # Keys typed sooner after the focus change are lost; nothing on the display tells when.
  sleep 0.8
}

# A key pressed long enough for a frame to see it down.
tap() {
  xdotool keydown "$1"
  # A press and release 6 ms apart can fall between two keyboard snapshots; below the ~0.6 s
  # after which Xvfb starts auto-repeat.
  sleep 0.1
  xdotool keyup "$1"
}

# pick_job NAME: types NAME into the job dialog and confirms it.
pick_job() {
  local dialog
  dialog=$(window_id "select job")
  focus "$dialog"
  xdotool type --delay 30 "$1"
  # A Return right after the last letter is lost while the name entry's completion runs; seen here.
  sleep 0.3
  tap Return
}

# dismiss TITLE: waits for a message box with that title and closes it with Enter.
dismiss() {
  local box
  box=$(window_id "$1")
  focus "$box"
  tap Return
  wait_for 5 "the box '$1' did not close" window_gone "$1"
}

# shows_picture WINDOW PICTURE [FUZZ]: a screenshot of the window equals the picture, pixel for
# pixel (within FUZZ, as compare -fuzz takes it). The screenshot is kept as $WORK/screen.png.
shows_picture() {
  import -window "$1" "$WORK/screen.png" 2>/dev/null || return 1
  [ "$(compare -metric AE -fuzz "${3:-0}" "$WORK/screen.png" "$2" null: 2>&1 || true)" = 0 ]
}

# expect_picture SECONDS WINDOW PICTURE WHAT [FUZZ]: waits until the window shows the picture; on
# failure says how many pixels differ in the last screenshot.
expect_picture() {
  local deadline=$(( ${EPOCHREALTIME//[.,]/} + $1 * 1000000 ))
  until shows_picture "$2" "$3" "${5:-0}"; do
    if [ "${EPOCHREALTIME//[.,]/}" -ge "$deadline" ]; then
      fail "$4: $(compare -metric AE -fuzz "${5:-0}" "$WORK/screen.png" "$3" null: 2>&1 || true) pixels differ (after $1 s)"
    fi
    sleep 0.05
  done
}

PREVIEW_TITLE="quiltforge      |  esc.quit  |  f2.save   |"

# view_reference CANVAS UP DOWN X Y W H OUT: the W x H window picture that shows the canvas
# picture scaled by UP / DOWN (nearest neighbour up, the mean of each block down; DOWN 1 or 2)
# with its top-left pixel at window (X, Y), the clear colour around it. ImageMagick rounds a mean
# that ends in one half either way, so a picture scaled down may differ by one level a channel:
# compare it with the fuzz $HALF_LEVEL_FUZZ.
HALF_LEVEL_FUZZ=0.5%
view_reference() {
  local canvas=$1 up=$2 down=$3 x=$4 y=$5 w=$6 h=$7 out=$8 scale
  if [ "$down" -gt 1 ]; then scale=(-scale "$((100 / down))%"); else scale=(-sample "$((100 * up))%"); fi
  local sx=+$x sy=+$y
  [ "$x" -lt 0 ] && sx=$x
  [ "$y" -lt 0 ] && sy=$y
  convert -size "${w}x$h" xc:'#444444' \( "$canvas" "${scale[@]}" \) -geometry "$sx$sy" -composite -depth 8 -type TrueColor "$out"
}

# open_at_one_to_one FOLDER JOB CANVAS LEFT TOP WHAT: starts the program on JOB in FOLDER, sets
# window to its preview, which must show CANVAS at 1:1 (its top-left canvas point at LEFT, TOP)
# within 5 s, and gives it the focus.
open_at_one_to_one() {
  start_program "$1" "$2"
  window=$(window_id "$PREVIEW_TITLE")
  view_reference "$3" 1 1 "$4" "$5" 1000 700 "$WORK/one.png"
  expect_picture 5 "$window" "$WORK/one.png" "$6"
  focus "$window"
}

# zoom_fit_resize WINDOW CANVAS LEFT TOP SECONDS: in a window of 1000 x 700 at 1:1 over CANVAS
# (its top-left canvas point at LEFT, TOP), + shows 2x about the window's centre, 0 fits a canvas
# wider than the window at 1/2, centred, and a resize to 1500 x 1050 shows more at that scale;
# each screenshot within SECONDS. Sets fx and fy, where the fitted canvas's corner lies.
zoom_fit_resize() {
  local window=$1 canvas=$2 left=$3 top=$4 seconds=$5 cw ch
  read -r cw ch < <(identify -format '%w %h\n' "$canvas")
  tap plus
  view_reference "$canvas" 2 1 $((500 - 2 * (500 - left))) $((350 - 2 * (350 - top))) 1000 700 "$WORK/two.png"
  expect_picture "$seconds" "$window" "$WORK/two.png" "+: 2x about the window's centre"
  tap 0
  fx=$(( (1000 - (cw + 1) / 2) / 2 )) fy=$(( (700 - (ch + 1) / 2) / 2 ))
  view_reference "$canvas" 1 2 "$fx" "$fy" 1000 700 "$WORK/fit.png"
  expect_picture "$seconds" "$window" "$WORK/fit.png" "0: fitted at 1/2" "$HALF_LEVEL_FUZZ"
  xdotool windowsize --sync "$window" 1500 1050
  view_reference "$canvas" 1 2 "$fx" "$fy" 1500 1050 "$WORK/fit-large.png"
  expect_picture "$seconds" "$window" "$WORK/fit-large.png" "resized to 1500 x 1050: the same scale, more shown" "$HALF_LEVEL_FUZZ"
}

# square_cells_differ CANVAS X Y W H TILED: how many pixels differ between Tiled's render TILED of a
# 16 x 16 square map (cell (c, r) at (c W, r H)) and the picture CANVAS, whose cell (c, r) has its
# top-left pixel at (X + c (W - 1), Y + r (H - 1)), each cell's outer pixels shared with its
# neighbours: each cell compared inside those, the borders left out.
square_cells_differ() {
  local canvas=$1 x=$2 y=$3 W=$4 H=$5 tiled=$6 layout=() borders=() r c i
  for r in $(seq 0 15); do
    for c in $(seq 0 15); do
      layout+=("(" "$canvas" -crop "$((W - 2))x$((H - 2))+$((x + c * (W - 1) + 1))+$((y + r * (H - 1) + 1))"
               +repage ")" -geometry "+$((c * W + 1))+$((r * H + 1))" -composite)
    done
  done
  for i in $(seq 0 15); do
    borders+=(-draw "rectangle $((i * W)),0 $((i * W)),$((16 * H - 1))" -draw "rectangle $((i * W + W - 1)),0 $((i * W + W - 1)),$((16 * H - 1))")
    borders+=(-draw "rectangle 0,$((i * H)) $((16 * W - 1)),$((i * H))" -draw "rectangle 0,$((i * H + H - 1)) $((16 * W - 1)),$((i * H + H - 1))")
  done
  convert -size "$((16 * W))x$((16 * H))" xc:black "${layout[@]}" -fill black "${borders[@]}" "$WORK/cells-canvas.png"
  convert "$tiled" -background '#444444' -flatten -fill black "${borders[@]}" "$WORK/cells-tiled.png"
  compare -metric AE "$WORK/cells-tiled.png" "$WORK/cells-canvas.png" null: 2>&1 || true
}

# Tiled's command-line renderer needs no display: offscreen, with a runtime folder of its own.
start_tiled_renderer() {
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$WORK/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# render_tmx MAP PICTURE: Tiled's picture of a map file; fails the test with the renderer's words.
render_tmx() {
  tmxrasterizer "$1" "$2" >"$WORK/tiled.log" 2>&1 || { cat "$WORK/tiled.log" >&2; fail "tmxrasterizer failed on $1"; }
}

# render_map MAP PICTURE W H WHAT: render_tmx of a 16 x 16 map of W x H cells, and the test fails
# (naming WHAT) unless the picture is 16 W x 16 H.
render_map() {
  render_tmx "$1" "$2"
  [ "$(identify -format %wx%h "$2")" = "$((16 * $3))x$((16 * $4))" ] || fail "$5: a render of the wrong size"
}

# differing_pixels A B: how many pixels differ between two pictures of one size.
differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# attribute FILE NAME: the first value of NAME="..." in FILE.
attribute() {
  grep -o "$2=\"[^\"]*\"" "$1" | head -n 1 | cut -d'"' -f2
}

# window_diamond_differs FRAME TILED W H: of the 16 x 16 diamond map whose cell (0, 0) a 1000 x 700
# FRAME draws at (250, 4 H + 16), and Tiled's render TILED of it (cell (0, 0) at (15 W / 2, 0)), the
# part that lies inside the frame compared: "DIFFERING-PIXELS WIDTHxHEIGHT".
window_diamond_differs() {
  local frame=$1 tiled=$2 W=$3 H=$4
  local dx=$((250 - 15 * (W / 2))) dy=$((4 * H + 16))
  local x0=$((dx > 0 ? dx : 0)) y0=$dy
  local x1=$((dx + 16 * W < 1000 ? dx + 16 * W : 1000)) y1=$((dy + 16 * H < 700 ? dy + 16 * H : 700))
  local size=$((x1 - x0))x$((y1 - y0))
  convert "$tiled" -crop "$size+$((x0 - dx))+$((y0 - dy))" +repage -background '#444444' -flatten "$WORK/diamond-tiled.png"
  convert "$frame" -crop "$size+$x0+$y0" +repage "$WORK/diamond-frame.png"
  echo "$(differing_pixels "$WORK/diamond-tiled.png" "$WORK/diamond-frame.png") $size"
}
