#!/usr/bin/env bash
# Packs what a Windows user downloads: BUILD-FOLDER/quiltforge-windows.zip with the two
# programs (stripped), the bundled examples and a short README, in one folder "quiltforge".
set -euo pipefail
build=$(cd "${1:?usage: windows-zip.sh BUILD-FOLDER}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
stage=$build/zip-stage
rm -rf "$stage" "$build/quiltforge-windows.zip"
mkdir -p "$stage/quiltforge/examples"
for program in quiltforge quiltforge-batch; do
  x86_64-w64-mingw32-strip -o "$stage/quiltforge/$program.exe" "$build/$program.exe"
done
# The files examples/bundled.list names, each in its folder: not what a run left in examples/.
(cd "$root/examples" && grep '^[^#]' bundled.list | xargs -d '\n' cp --parents -t "$stage/quiltforge/examples")
# Notepad wants CR LF.
sed 's/$/\r/' "$root/docs/windows-readme.txt" >"$stage/quiltforge/README.txt"
(cd "$stage" && zip -q -r -X "$build/quiltforge-windows.zip" quiltforge)
rm -rf "$stage"
