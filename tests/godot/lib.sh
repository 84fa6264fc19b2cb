# shellcheck shell=bash
# What the Godot 4 engine checks share: skipped (passing) unless GODOT4 names the engine's
# binary; BATCH the batch program given as the script's first argument; WORK a temporary folder,
# removed at the end, with the job copies of the examples' terrains/ and isometric/ in
# WORK/jobs (the current folder afterwards) and the engine's project in WORK/project.
set -euo pipefail

if [ -z "${GODOT4:-}" ]; then
  echo "skipped: GODOT4 names no Godot 4 binary"
  exit 0
fi
[ -x "$GODOT4" ] || { echo "FAIL: GODOT4 is '$GODOT4', not a program" >&2; exit 1; }

BATCH=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
EXAMPLES=$(cd "$HERE/../../examples" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quiltforge-godot-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The engine as design.md runs it: an empty home, a UTF-8 locale, a time limit.
godot() {
  HOME="$WORK/home" LANG=en_US.UTF-8 timeout 120 "$GODOT4" --headless --path "$WORK/project" "$@"
}

mkdir -p "$WORK/home" "$WORK/jobs" "$WORK/project"
cp -r "$EXAMPLES/terrains" "$EXAMPLES/isometric" "$WORK/jobs/"
cd "$WORK/jobs"
