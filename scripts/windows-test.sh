#!/usr/bin/env bash
# Runs the Windows build's tests (CTest, every Windows program under Wine) in BUILD-FOLDER.
# One wineserver stays up for the whole run and one warm-up run makes the Wine prefix first:
# otherwise every test waits seconds for the server, and parallel first runs race to make it.
set -euo pipefail
build=$(cd "${1:?usage: windows-test.sh BUILD-FOLDER [CTEST-ARGUMENTS...]}" && pwd)
shift
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
here=$(cd "$(dirname "$0")" && pwd)

stop_server() { timeout 30 wineserver -k 2>/dev/null || true; }
trap stop_server EXIT
mkdir -p "$WINEPREFIX"
timeout 30 wineserver -p 2>/dev/null || true  # one may be up already
echo "preparing the Wine prefix $WINEPREFIX"
WINE_TIMEOUT=180 bash "$here/wine-run.sh" "$WINEPREFIX" cmd.exe /c exit 0 >/dev/null 2>&1 ||
  { echo "wine does not start" >&2; exit 1; }
cd "$build"
ctest --output-on-failure "$@"
