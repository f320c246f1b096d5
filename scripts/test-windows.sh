#!/usr/bin/env bash
# Builds the Windows flavour, 64-bit and 32-bit (the windows and windows32
# workflow presets, in build/windows and build/windows32), with the mingw-w64
# cross compilers, runs each one's tests under Wine and makes each one's zip,
# installing what is missing. The presets do everything else: CTest's
# fixtures point COM1, COM12 and LPT12 of the tests' Wine prefix at a
# pseudo-terminal made for the run and stop every Wine session at the end.
#
# Now and then, with many programs starting at once, Wine fails to start a
# test program at all: it ends at once, with no output. The windows test
# presets run a failed test once more (repeat until-pass, 2 runs), so a real
# failure still fails, twice, and both runs show in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# g++: the test terminal's recorder is a Linux program. xvfb and fonts-wine:
# the window's tests draw on a virtual display in MS Sans Serif. wine32, of
# Debian's i386 architecture, runs the 32-bit build. strace: one test watches
# the calls Wine makes into Linux. cups: the tests' own print service, whose
# queues Wine's spooler reaches through CUPS's library (libcups2, and
# libcups2:i386 for the 32-bit Wine).
WINDOWS_PACKAGES=(cmake make g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
    wine wine64 wine32:i386 xvfb fonts-wine strace cups libcups2 libcups2:i386)
ensure_architecture i386
ensure_packages "${WINDOWS_PACKAGES[@]}"

cmake --workflow --preset windows
cmake --workflow --preset windows32
