#!/usr/bin/env bash
# One and two threads, two builds side by side: the batch command of OLD_BUILD_DIR and of
# NEW_BUILD_DIR on the jobs of compare.sh, BMP and PNG output, QUILTFORGE_THREADS=1 and 2, timed
# by hyperfine without a shell (RUNS runs each, 5 by default). Prints the medians in ms.
# Usage: bash bench/threads.sh OLD_BUILD_DIR NEW_BUILD_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bash bench/threads.sh OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
old=$(cd "$1" && pwd)/quiltforge-batch new=$(cd "$2" && pwd)/quiltforge-batch
make_job=$(cd "$2" && pwd)/bench/make_bench_job
runs=${RUNS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-threads-XXXXXX")
trap 'rm -rf "$work"' EXIT
median() {  # JSONFILE INDEX: the median of that command in ms
  grep -o '"median": *[0-9.e+-]*' "$1" | sed -n "$2p" | awk '{ printf "%.1f", $2 * 1000 }'
}
printf '%-34s %-6s %8s %12s %12s %12s %12s\n' job format "" "old 1" "new 1" "old 2" "new 2"
for job in "64 32 1 1 -" "512 512 0 0 -" "2048 1024 1 0 -" "1024 512 1 0 fine"; do
  read -r w h iso shift texture <<<"$job"
  in=$work/job-$w-$h
  mkdir "$in"
  if [ "$texture" = fine ]; then "$make_job" "$in" "$w" "$h" "$iso" "$shift" bmp fine; else "$make_job" "$in" "$w" "$h" "$iso" "$shift"; fi
  for format in bmp png; do
    row=()
    for threads in 1 2; do
      QUILTFORGE_THREADS=$threads hyperfine -N --runs "$runs" --warmup 1 --prepare "rm -rf $in/out" \
        --export-json "$work/t.json" -- "$old --format $format $in/job.txt" "$new --format $format $in/job.txt" >/dev/null 2>&1
      row+=("$(median "$work/t.json" 1)" "$(median "$work/t.json" 2)")
    done
    printf '%-34s %-6s %8s %12s %12s %12s %12s\n' "$w x $h $texture" "$format" "" "${row[@]}"
  done
  rm -rf "$in"
done
