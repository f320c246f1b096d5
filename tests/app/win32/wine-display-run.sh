#!/bin/sh
# CTest's emulator for the window's tests:
#
#   wine-display-run.sh PREFIX WINE PROGRAM [ARGS...]
#
# Windows need a display. These programs run in a Wine prefix of their own,
# PREFIX (whatever WINEPREFIX says), whose session is started here, once,
# with a virtual X display of its own (Xvfb) that ends with it. As in
# cmake/wine-run.sh, the server stops a minute after the last program, and
# nothing started here keeps a terminal or CTest's pipes open.
#
# The prefix also gets the fonts of Debian's fonts-wine (MS Sans Serif among
# them, as Windows has it), which this Wine does not find by itself.
set -eu
export WINEPREFIX=$1
wine=$2
shift 2
. "$(dirname "$0")/../../../cmake/wine-env.sh"
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "$0: no Xvfb for the window's display: apt-get install xvfb" >&2
    exit 1
fi

quiet() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

mkdir -p "$WINEPREFIX"
state=$WINEPREFIX/.rq-display
(
    flock 9
    # Neither the server, the display nor the session may inherit the lock.
    if quiet "$server" -p60; then
        fifo=$WINEPREFIX/.rq-display-number
        rm -f "$fifo"
        mkfifo "$fifo"
        # The display lives as long as the server: until "wineserver -w"
        # returns, when the server has stopped.
        setsid sh -c '
            Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$2" &
            "$1" -w
            kill $!' sh "$server" "$fifo" </dev/null >/dev/null 2>&1 9>&- &
        number=$(head -n 1 "$fifo")
        rm -f "$fifo"
        if [ -z "$number" ]; then
            echo "$0: Xvfb did not start" >&2
            exit 1
        fi
        echo ":$number" >"$state"
        export DISPLAY=":$number"
        quiet "$wine" wineboot
        # One virtual desktop that Wine draws and manages itself: with no
        # window manager on the display, Wine would wait for one each time a
        # window goes. (The pointer starts in its middle, off the controls.)
        quiet "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f
        quiet "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
        fonts=$WINEPREFIX/drive_c/windows/Fonts
        for font in /usr/share/wine/fonts/*; do
            [ -e "$font" ] && [ -d "$fonts" ] || continue
            [ -e "$fonts/${font##*/}" ] || ln -s "$font" "$fonts/"
        done
    fi
) 9>"$WINEPREFIX/.rq-display.lock"

DISPLAY=$(cat "$state")
export DISPLAY
# The first window of a program starts the desktop's process, which takes
# the program's standard error along and keeps it a second after the
# program's end; CTest would wait for it. The program's errors go through a
# file instead.
errors=$WINEPREFIX/.rq-errors.$$
status=0
"$wine" "$@" 2>"$errors" || status=$?
cat "$errors" >&2
rm -f "$errors"
exit "$status"
