#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, quietly, and never for longer than
# WINE_TIMEOUT seconds (120 by default): a Wine program that waits for a window nobody can
# see must not hang the tests. The program's exit status comes through.
set -uo pipefail
export WINEPREFIX=${1:?usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]}
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
exec timeout -k 10 "${WINE_TIMEOUT:-120}" wine "$@"
