#!/usr/bin/env bash
# CPU used over IDLE_SECONDS (default 10) with nothing to do, on the bundled isometric job under
# Xvfb: by the running program, and by the Xvfb server over the same interval. Then the same
# while an animated job plays at 150 ms a frame: water as a strip of four frames of 32 x 32
# beside sand whose border moves.
# Usage (after make build): [IDLE_SECONDS=N] bash bench/idle_cpu.sh
cd "$(dirname "$0")/.."
seconds=${IDLE_SECONDS:-10}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "IDLE_SECONDS must be a whole number of seconds" >&2; exit 2; }
set -- "$PWD/build/quiltforge" "$PWD/build/tests"
source tests/e2e/lib.sh
start_xvfb
examples=$(copy_examples)
start_program "$examples"
pick_job isometric-grass-sand.txt
focus "$(window_id "$PREVIEW_TITLE")"
sleep 2
# ticks PID: user + system CPU time of the process so far, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ours_before=$(ticks "$QF_PID") xvfb_before=$(ticks "$XVFB_PID")
sleep "$seconds"
ours_after=$(ticks "$QF_PID") xvfb_after=$(ticks "$XVFB_PID")
hz=$(getconf CLK_TCK)
# share TICKS: the ticks as a percentage of one core over the interval, to a tenth.
share() {
  local tenths=$(( $1 * 1000 / (hz * seconds) ))
  echo "$(( tenths / 10 )).$(( tenths % 10 )) % of one core over $seconds s"
}
echo "idle preview, 64 x 32 isometric: $(share $(( ours_after - ours_before )))"
echo "Xvfb meanwhile: $(share $(( xvfb_after - xvfb_before )))"
tap Escape
expect_exit 10 "idle"

convert "$examples/terrains/water.bmp" \( +clone -roll +8+0 \) \( +clone -roll +8+0 \) \( +clone -roll +8+0 \) +append \
  "BMP3:$examples/water-strip.bmp"
printf '%s\n' 'shape = "square"' 'output = "water"' 'frame_ms = 150' \
  '[[terrain]]' 'tile = "water-strip.bmp"' 'frames = 4' \
  '[[terrain]]' 'tile = "terrains/sand.bmp"' 'masks = { generate = "wavy", seed = 3, animate = true }' \
  >"$examples/water.quilt.toml"
start_program "$examples" water.quilt.toml
focus "$(window_id "$PREVIEW_TITLE")"
sleep 2
ours_before=$(ticks "$QF_PID") xvfb_before=$(ticks "$XVFB_PID")
sleep "$seconds"
ours_after=$(ticks "$QF_PID") xvfb_after=$(ticks "$XVFB_PID")
echo "playing preview, 32 x 32 square, 4 frames of 150 ms: $(share $(( ours_after - ours_before )))"
echo "Xvfb meanwhile: $(share $(( xvfb_after - xvfb_before )))"
tap Escape
expect_exit 10 "playing"
