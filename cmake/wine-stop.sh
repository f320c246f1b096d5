#!/bin/sh
# Ends the Wine session of a prefix, and every program still running in it:
#
#   wine-stop.sh PREFIX WINE
#
# CTest runs it after the last test of the prefix, so that a test run
# leaves no server behind (nor, for the window's prefix, its display).
set -eu
export WINEPREFIX=$1
wine=$2
. "$(dirname "$0")/wine-env.sh"
[ -f "$WINEPREFIX/system.reg" ] || exit 0
"$server" -k 2>/dev/null || true
"$server" -w 2>/dev/null || true
