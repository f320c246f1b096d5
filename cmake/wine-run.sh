#!/bin/sh
# CTest's emulator for the Windows build: wine-run.sh PREFIX WINE PROGRAM [ARGS...]
#
# Runs the program quietly in the Wine prefix the tests share, PREFIX (in
# the build folder), whatever WINEPREFIX says: the tests point its COM1 at a
# terminal of their own, which no prefix of the user's may get. Wine's
# server and its session processes are started here, once and with no
# terminal or pipe attached: a server started by a test would keep CTest's
# output pipes open after the test ended, and a server that stops between
# tests costs seconds per test. It stops by itself a minute after the last
# program, or when CTest's last test of the prefix stops it (wine-stop.sh).
set -eu
export WINEPREFIX=$1
wine=$2
shift 2
. "$(dirname "$0")/wine-env.sh"

mkdir -p "$WINEPREFIX"
(
    flock 9
    # Neither the server nor the session may inherit the lock.
    if "$server" -p60 </dev/null >/dev/null 2>&1 9>&-; then
        "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
    fi
) 9>"$WINEPREFIX/.rq-start.lock"

exec "$wine" "$@"
