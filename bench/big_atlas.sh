#!/usr/bin/env bash
# The biggest atlas: a 4096 x 4096 square PNG job (make_bench_job) run with --tiled --godot,
# its wall time and peak resident size measured with GNU time, RUNS times (3 by default); then
# the tiles alone for comparison. BATCH=path runs another build of the batch command.
# Usage (after make build): bash bench/big_atlas.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh time
batch=${BATCH:-$PWD/build/quiltforge-batch}
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-atlas-XXXXXX")
trap 'rm -rf "$work"' EXIT
build/bench/make_bench_job "$work" 4096 4096 0 0 png
for options in "--tiled --godot" ""; do
  for ((run = 1; run <= runs; run++)); do
    rm -rf "$work"/out*
    status=0
    /usr/bin/time -f "%e s, %M KiB peak" -o "$work/time" "$batch" $options "$work/job.txt" >/dev/null 2>"$work/error" || status=$?
    printf '4096 x 4096 PNG, %-16s %s' "${options:-tiles only}," "$(tail -n 1 "$work/time")"
    [ "$status" = 0 ] || printf ', failed: %s' "$(head -n 1 "$work/error")"
    [ -f "$work/out/atlas.png" ] && printf ', atlas.png %d bytes' "$(stat -c %s "$work/out/atlas.png")"
    echo
  done
done
