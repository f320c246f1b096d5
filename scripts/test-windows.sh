#!/usr/bin/env bash
# Builds the Windows flavour (the windows preset, in build/windows) with the
# mingw-w64 cross compiler and runs its tests under Wine, installing what is
# missing.
#
# COM1, COM12 and LPT12 of the tests' Wine prefix are pointed at a
# pseudo-terminal made for this run, never at a port of the machine: Wine
# reads its port mapping from the registry when its session starts, so the
# mapping is written first, a fresh session started, and the links Wine made
# checked before any test runs. The session's server is started once here
# and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# xvfb and fonts-wine: the window's tests draw on a virtual display in MS Sans Serif;
# strace: one test watches the calls Wine makes into Linux.
WINDOWS_PACKAGES=(cmake make g++ g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb fonts-wine strace)
ensure_packages "${WINDOWS_PACKAGES[@]}"

build=$PWD/build/windows
cmake --preset windows
cmake --build --preset windows
g++ -std=c++17 -O2 -Wall -Wextra -o "$build/pty_capture" tests/support/pty_capture.cpp

# The Wine that CTest runs the tests with, in the environment it gives them.
wine=$(sed -n 's/^RQ_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -x "$wine" ] || { echo "no Wine found by the windows preset: '$wine'" >&2; exit 1; }
. cmake/wine-env.sh
export WINEPREFIX=$build/wine-prefix
ports=(COM1 COM12 LPT12)
session=$(mktemp -d "${TMPDIR:-/tmp}/rq4700-wine.XXXXXX")
record=$session/record.bin
capture_pid=

quiet() { "$@" </dev/null >/dev/null 2>&1; }

finish() {
    local status=$?
    if [ -f "$WINEPREFIX/system.reg" ]; then
        # Leave no mapping to a terminal that is about to go away.
        for port in "${ports[@]}"; do
            quiet "$wine" reg delete 'HKLM\Software\Wine\Ports' /v "$port" /f || true
        done
        "$server" -k 2>/dev/null || true
        "$server" -w 2>/dev/null || true
    fi
    # The window tests' own prefix, and with its server their display.
    if [ -f "$build/wine-prefix-display/system.reg" ]; then
        WINEPREFIX=$build/wine-prefix-display "$server" -k 2>/dev/null || true
    fi
    [ -z "$capture_pid" ] || kill "$capture_pid" 2>/dev/null || true
    rm -rf "$session"
    exit "$status"
}
trap finish EXIT

"$build/pty_capture" "$record" "$session/terminal" &
capture_pid=$!
for _ in $(seq 100); do
    [ -f "$session/terminal" ] && break
    kill -0 "$capture_pid" 2>/dev/null || { echo "pty_capture failed" >&2; exit 1; }
    sleep 0.1
done
terminal=$(cat "$session/terminal")
case "$terminal" in
    /dev/pts/*) ;;
    *) echo "pty_capture gave no pseudo-terminal: '$terminal'" >&2; exit 1 ;;
esac

# A first session sets up the prefix if it is new and takes the mapping; the
# second one, started afresh, makes the port links from it.
"$server" -k 2>/dev/null || true
"$server" -w 2>/dev/null || true
mkdir -p "$WINEPREFIX"
quiet "$server" -p
quiet "$wine" wineboot
for port in "${ports[@]}"; do
    quiet "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$port" /d "$terminal" /f
done
"$server" -k
"$server" -w
quiet "$server" -p
quiet "$wine" wineboot
for port in "${ports[@]}"; do
    link=$WINEPREFIX/dosdevices/${port,,}
    if [ "$(readlink "$link")" != "$terminal" ]; then
        echo "$link leads to '$(readlink "$link")', not $terminal: no test may open $port" >&2
        exit 1
    fi
done

export RQ_WINE_TEST_PTY=$terminal
export RQ_WINE_TEST_CAPTURE="Z:${record//\//\\}"
ctest --preset windows
