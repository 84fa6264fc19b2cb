#!/usr/bin/env bash
# CPU used by the running program over 10 s with nothing to do, on the bundled isometric job under
# Xvfb. Usage (after make build): bash bench/idle_cpu.sh
cd "$(dirname "$0")/.."
set -- "$PWD/build/quiltforge" "$PWD/build/tests"
source tests/e2e/lib.sh
start_xvfb
examples=$(copy_examples)
start_program "$examples"
pick_job isometric-grass-sand.txt
focus "$(window_id "$PREVIEW_TITLE")"
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$QF_PID/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
hz=$(getconf CLK_TCK)
tenths=$(( (after - before) * 1000 / hz / 10 ))
echo "idle preview, 64 x 32 isometric: $(( tenths / 10 )).$(( tenths % 10 )) % of one core over 10 s"
tap Escape
expect_exit 10 "idle"
