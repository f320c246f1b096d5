#!/bin/sh
# Takes the picture of the Windows program's window for the README: the
# program under Wine on the tests' virtual display, as it starts, cut out of
# the screen. Needs a Windows build (the "windows" preset) and the Debian
# packages x11-apps and netpbm:
#
#   sh tests/app/win32/window-picture.sh [BUILD_FOLDER] [PICTURE]
#
# (defaults build/windows and docs/windows-window.png)
set -eu
cd "$(dirname "$0")/../../.."
build=$(realpath "${1:-build/windows}")
picture=${2:-docs/windows-window.png}
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
run="sh tests/app/win32/wine-display-run.sh $build/wine-prefix-display $wine"

$run "$build/app/win32/rq4700-teste.exe" &
program=$!
# The window opens where it was designed, 304, 231, at 346 x 291. A picture
# tool, not a test: a few seconds are time enough for it to be drawn.
sleep 4
DISPLAY=$(cat "$build/wine-prefix-display/.rq-display")
export DISPLAY
mkdir -p "$(dirname "$picture")"
xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left 304 -top 231 -width 346 -height 291 |
    pnmtopng -compression 9 >"$picture"
kill "$program"
wait "$program" 2>/dev/null || true
echo "$picture"
