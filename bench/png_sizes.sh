#!/usr/bin/env bash
# PNG files of the batch command beside ImageMagick's default for the same pixels: the three
# jobs of compare.sh with --format png --tiled, every file read by convert and written again
# with its default settings. Usage (after make build): bash bench/png_sizes.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-png-XXXXXX")
trap 'rm -rf "$work"' EXIT
batch=$PWD/build/quiltforge-batch
printf '%-30s %12s %12s %7s\n' job quiltforge ImageMagick ratio
for spec in "64 32 1 1" "512 512 0 0" "2048 1024 1 0"; do
  read -r W H isometric shift <<<"$spec"
  job=$work/job-${W}x$H
  mkdir -p "$job"
  build/bench/make_bench_job "$job" "$W" "$H" "$isometric" "$shift" >/dev/null
  folder=$(cd "$job" && "$batch" --format png --tiled job.txt)
  ours=0 theirs=0
  for file in "$folder"*.png; do
    convert "$file" "$work/again.png"
    ours=$((ours + $(stat -c %s "$file"))) theirs=$((theirs + $(stat -c %s "$work/again.png")))
  done
  name="${W} x $H $([ "$isometric" = 1 ] && echo isometric || echo square)"
  printf '%-30s %12d %12d %6s x\n' "$name, 13 files" "$ours" "$theirs" "$(awk "BEGIN {printf \"%.2f\", $ours / $theirs}")"
done
