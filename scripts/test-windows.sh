#!/usr/bin/env bash
# Builds the Windows flavour, 64-bit and 32-bit (the windows and windows32
# presets, in build/windows and build/windows32), with the mingw-w64 cross
# compilers, runs each one's tests under Wine and makes each one's zip,
# installing what is missing.
#
# In each build's Wine prefix, COM1, COM12 and LPT12 are pointed at a
# pseudo-terminal made for the run, never at a port of the machine: Wine
# reads its port mapping from the registry when its session starts, so the
# mapping is written first, a fresh session started, and the links Wine made
# checked before any test runs. The session's server is started once per
# build here and stopped when its tests are done.
#
# Now and then, with many programs starting at once, Wine fails to start a
# test program at all: it ends at once, with no output. The windows test
# presets run a failed test once more (repeat until-pass, 2 runs), so a real
# failure still fails, twice, and both runs show in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# xvfb and fonts-wine: the window's tests draw on a virtual display in MS
# Sans Serif. wine32, of Debian's i386 architecture, runs the 32-bit build.
# strace: one test watches the calls Wine makes into Linux.
WINDOWS_PACKAGES=(cmake make g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
    wine wine64 wine32:i386 xvfb fonts-wine strace)
ensure_architecture i386
ensure_packages "${WINDOWS_PACKAGES[@]}"

ports=(COM1 COM12 LPT12)
build=
session=
capture_pid=

quiet() { "$@" </dev/null >/dev/null 2>&1; }

# Undoes what the build's run set up: the mapping, its sessions, the
# terminal.
finish_build() {
    [ -n "$build" ] || return 0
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
    capture_pid=
    rm -rf "$session"
    build=
}
trap 'status=$?; finish_build; exit $status' EXIT

# One build: configure, build, map the ports, run the tests, make the zip.
test_build() {
    local preset=$1
    local folder=$PWD/build/$preset
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    g++ -std=c++17 -O2 -Wall -Wextra -o "$folder/pty_capture" tests/support/pty_capture.cpp

    # The Wine that CTest runs the tests with, in the environment it gives
    # them, and the Windows its prefix is (a new one is made for it).
    wine=$(sed -n 's/^RQ_WINE:FILEPATH=//p' "$folder/CMakeCache.txt")
    [ -x "$wine" ] || { echo "no Wine found by the $preset preset: '$wine'" >&2; exit 1; }
    WINEARCH=$(sed -n 's/^RQ_WINE_ARCH:STRING=//p' "$folder/CMakeCache.txt")
    export WINEARCH
    . cmake/wine-env.sh
    export WINEPREFIX=$folder/wine-prefix
    build=$folder
    session=$(mktemp -d "${TMPDIR:-/tmp}/rq4700-wine.XXXXXX")
    local record=$session/record.bin

    "$build/pty_capture" "$record" "$session/terminal" &
    capture_pid=$!
    for _ in $(seq 100); do
        [ -f "$session/terminal" ] && break
        kill -0 "$capture_pid" 2>/dev/null || { echo "pty_capture failed" >&2; exit 1; }
        sleep 0.1
    done
    local terminal
    terminal=$(cat "$session/terminal")
    case "$terminal" in
        /dev/pts/*) ;;
        *) echo "pty_capture gave no pseudo-terminal: '$terminal'" >&2; exit 1 ;;
    esac

    # A first session sets up the prefix if it is new and takes the mapping;
    # the second one, started afresh, makes the port links from it.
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
        local link=$WINEPREFIX/dosdevices/${port,,}
        if [ "$(readlink "$link")" != "$terminal" ]; then
            echo "$link leads to '$(readlink "$link")', not $terminal: no test may open $port" >&2
            exit 1
        fi
    done

    RQ_WINE_TEST_PTY=$terminal RQ_WINE_TEST_CAPTURE="Z:${record//\//\\}" ctest --preset "$preset"
    cpack --preset "$preset"
    finish_build
}

test_build windows
test_build windows32
