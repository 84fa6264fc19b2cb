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

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 2100x1500x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$WORK/display")"
  # GTK otherwise floods standard error and records the chosen job among the user's recent files.
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$WORK/home"
  mkdir -p "$HOME"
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

# wait_exit SECONDS: waits for the program to end and sets EXIT_STATUS.
wait_exit() {
  for _ in $(seq $(( $1 * 10 ))); do
    if ! kill -0 "$QF_PID" 2>/dev/null; then
      EXIT_STATUS=0
      wait "$QF_PID" || EXIT_STATUS=$?
      QF_PID=
      return
    fi
    sleep 0.1
  done
  fail "the program did not end within $1 s"
}

# expect_exit SECONDS WHAT: the program ends with status 0.
expect_exit() {
  wait_exit "$1"
  [ "$EXIT_STATUS" = 0 ] || fail "$2: exit status $EXIT_STATUS"
}

# window_id TITLE [SECONDS]: the id of the mapped top-level window with exactly that title.
window_id() {
  local id
  for _ in $(seq $(( ${2:-15} * 10 ))); do
    id=$(xwininfo -root -tree | grep -F "\"$1\": (" | awk '{print $1}' | head -n 1 || true)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  fail "no window titled '$1'"
}

window_exists() {
  xwininfo -root -tree | grep -qF "\"$1\": ("
}

# Focus a window and wait until typing into it is safe.
focus() {
  xdotool windowfocus --sync "$1"
  sleep 0.8
}

# A key pressed long enough for a frame to see it down.
tap() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# pick_job NAME: types NAME into the job dialog and confirms it.
pick_job() {
  local dialog
  dialog=$(window_id "select job")
  focus "$dialog"
  xdotool type --delay 30 "$1"
  sleep 0.3
  tap Return
}

# dismiss TITLE: waits for a message box with that title and closes it with Enter.
dismiss() {
  local box
  box=$(window_id "$1")
  focus "$box"
  tap Return
  for _ in $(seq 50); do
    window_exists "$1" || return 0
    sleep 0.1
  done
  fail "the box '$1' did not close"
}

PREVIEW_TITLE="quiltforge      |  esc.quit  |  f2.save   |"
