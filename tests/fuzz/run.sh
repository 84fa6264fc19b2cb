#!/usr/bin/env bash
# Runs each fuzz target for SECONDS on a copy of its seed corpus (the repository's stays as it
# is). A crash, a leak, an input that takes over 2 s or a process over 2 GiB fails the run; the
# input is kept in build-fuzz/artifacts/. Usage: bash tests/fuzz/run.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:?usage: run.sh SECONDS}
build=build-fuzz
artifacts=$PWD/$build/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work  # the targets' own files go here too

status=0
for pair in "job_file_fuzz job" "toml_job_fuzz toml" "bmp_tiles_fuzz bmp"; do
  read -r target corpus <<<"$pair"
  mkdir "$work/$corpus"
  cp tests/fuzz/corpus/"$corpus"/* "$work/$corpus/"
  log=$work/$target.log
  if "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 -max_len=4096 \
       -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$work/$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${seconds} s, ${runs:-?} inputs, no fault"
  else
    echo "$target: FAILED, the fuzzer's report:" >&2
    grep -v '^#' "$log" | tail -60 >&2
    status=1
  fi
done
exit $status
