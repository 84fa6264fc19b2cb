#!/usr/bin/env bash
# Makes the README's screenshots: the real program under Xvfb on the bundled jobs.
# Usage (after make build): bash scripts/readme-screenshots.sh
cd "$(dirname "$0")/.."
set -- "$PWD/build/quiltforge" "$PWD/build/tests"
source tests/e2e/lib.sh
start_xvfb
examples=$(copy_examples)
for job in square isometric; do
  start_program "$examples"
  pick_job "$job-grass-sand.txt"
  window=$(window_id "$PREVIEW_TITLE")
  focus "$window"
  import -window "$window" "docs/preview-$job.png"
  tap Escape
  expect_exit 10 "$job"
done
# Tiled's render of the isometric job's sample map.
batch=$PWD/build/quiltforge-batch
folder=$(cd "$examples" && "$batch" --tiled isometric-grass-sand.txt)
QT_QPA_PLATFORM=offscreen tmxrasterizer "$folder/sample.tmx" docs/tiled-isometric.png
echo "wrote docs/preview-square.png, docs/preview-isometric.png and docs/tiled-isometric.png"
