#!/bin/sh
# Ends the Wine session of a prefix, and every program still running in it,
# then runs COMMAND if one is given:
#
#   wine-stop.sh PREFIX WINE [COMMAND...]
#
# CTest runs it after the last test of the prefix, so that a test run
# leaves no server behind (nor, for the window's prefix, its display), and
# before the first, with the command that starts a session afresh: one left
# by the build may be ending just as the first test starts.
set -eu
export WINEPREFIX=$1
wine=$2
shift 2
. "$(dirname "$0")/wine-env.sh"
if [ -f "$WINEPREFIX/system.reg" ]; then
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
fi
[ $# -eq 0 ] || exec "$@"
