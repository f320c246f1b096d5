#!/bin/sh
# The test terminal behind COM1, COM12 and LPT12 of the tests' Wine prefix,
# set up and taken down by CTest's fixture wine_test_port:
#
#   wine_test_port.sh start FOLDER PREFIX WINE PTY_CAPTURE
#   wine_test_port.sh stop FOLDER PREFIX WINE
#
# start makes a pseudo-terminal in raw mode whose every byte pty_capture
# records in FOLDER/record.bin (FOLDER/terminal names the terminal), points
# the three names at it in PREFIX's registry and starts a fresh session
# there: Wine reads its port mapping when a session starts. The links Wine
# made are checked before any case runs, so that no case can reach a port
# of the machine. Every case run in PREFIX waits for start, which ends
# whatever ran there before.
#
# stop takes the mapping and the links out again, for a terminal's number is
# given out again once it is gone; it ends the session and the recorder and
# removes FOLDER. It may run any number of times.
set -eu
action=$1
folder=$2
export WINEPREFIX=$3
wine=$4
. "$(dirname "$0")/../../cmake/wine-env.sh"
ports="COM1 COM12 LPT12"

quiet() { "$@" </dev/null >/dev/null 2>&1; }
fail() {
    echo "$0: $*" >&2
    exit 1
}

stop_session() { sh "$(dirname "$0")/../../cmake/wine-stop.sh" "$WINEPREFIX" "$wine"; }

# The recorder of an earlier start, known by its record's name: a process
# number alone may belong to another program by now.
stop_capture() {
    [ -f "$folder/capture.pid" ] || return 0
    pid=$(cat "$folder/capture.pid")
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF " $folder/record.bin "; then
        kill "$pid" 2>/dev/null || true
    fi
}

# The links go too, the terminal's and those Wine made for the machine's
# own ports meanwhile under the next free names (COM2 for /dev/ttyS0): the
# next session makes them afresh from the registry, as in a new prefix.
unmap() {
    [ -f "$WINEPREFIX/system.reg" ] || return 0
    for port in $ports; do
        quiet "$wine" reg delete 'HKLM\Software\Wine\Ports' /v "$port" /f || true
    done
    stop_session
    for link in "$WINEPREFIX"/dosdevices/com* "$WINEPREFIX"/dosdevices/lpt*; do
        if [ -L "$link" ]; then
            rm -f "$link"
        fi
    done
}

case $action in
stop)
    unmap
    stop_capture
    rm -rf "$folder"
    ;;
start)
    capture=$5
    unmap
    stop_capture
    rm -rf "$folder"
    mkdir -p "$folder"
    # Nothing of CTest's stays open in it: CTest waits for its pipes.
    "$capture" "$folder/record.bin" "$folder/terminal" </dev/null >/dev/null 2>"$folder/capture.log" &
    echo $! >"$folder/capture.pid"
    tries=0
    while [ ! -f "$folder/terminal" ]; do
        kill -0 "$(cat "$folder/capture.pid")" 2>/dev/null || fail "pty_capture ended: $(cat "$folder/capture.log")"
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "pty_capture made no terminal in 10 seconds"
        sleep 0.1
    done
    terminal=$(cat "$folder/terminal")
    case $terminal in
    /dev/pts/*) ;;
    *) fail "pty_capture gave no pseudo-terminal: '$terminal'" ;;
    esac

    # A first session takes the mapping; the second one, started afresh,
    # makes the links from it and stays for the cases (cmake/wine-run.sh).
    stop_session
    mkdir -p "$WINEPREFIX"
    quiet "$server" -p60 || true
    quiet "$wine" wineboot
    for port in $ports; do
        quiet "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$port" /d "$terminal" /f ||
            fail "cannot point $port at $terminal"
    done
    stop_session
    quiet "$server" -p60 || true
    quiet "$wine" wineboot
    for port in $ports; do
        link=$WINEPREFIX/dosdevices/$(echo "$port" | tr 'A-Z' 'a-z')
        target=$(readlink "$link" || true)
        [ "$target" = "$terminal" ] || fail "$link leads to '$target', not $terminal: no case may open $port"
    done
    echo "$ports lead to $terminal, recorded in $folder/record.bin"
    ;;
*)
    fail "usage: $0 start|stop FOLDER PREFIX WINE [PTY_CAPTURE]"
    ;;
esac
