#!/usr/bin/env bash
# The window's resident memory beside a bare Qt window of the same controls
# (bench/window_memory.cpp), once the window shows: on an X server of its own
# (Xvfb, Qt's xcb platform, as on a desktop) and on Qt's offscreen platform.
#
#   cmake --build FOLDER --target window-memory     (a build with -DRQ_BENCHMARKS=ON)
#   bash bench/window-memory.sh PROGRAM BARE-WINDOW
#
# Each figure is the median of five starts: the Rss of /proc/PID/smaps_rollup,
# taken once the window is on the screen (xcb) and the program has gone idle:
# neither its processor time nor its resident memory moved for half a second.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 PROGRAM BARE-WINDOW (or: cmake --build FOLDER --target window-memory)" >&2
    exit 2
fi
program=$(realpath "$1")
bare=$(realpath "$2")
. "$(dirname "$0")/../scripts/common.sh"
ensure_packages xvfb x11-utils

runs=5
title="EXEMPLO EM KALDRI DIRETO"
work=$(mktemp -d)
server=
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" </dev/null >/dev/null 2>&1 &
server=$!
display=$(head -n 1 "$work/display")
[ -n "$display" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }

# Processor ticks and resident KiB of a process, as one word.
state() {
    local ticks rss
    ticks=$(awk '{print $14 + $15}' "/proc/$1/stat") || return 1
    rss=$(awk '/^Rss:/ {print $2}' "/proc/$1/smaps_rollup") || return 1
    echo "$ticks/$rss"
}

# The resident KiB of PROGRAM on PLATFORM, once its window shows.
resident() {
    local platform=$1 file=$2 pid now last='' same=0 tries=0
    if [ "$platform" = xcb ]; then
        env -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$file" </dev/null >/dev/null 2>&1 &
    else
        env -u WAYLAND_DISPLAY -u DISPLAY QT_QPA_PLATFORM=offscreen "$file" </dev/null >/dev/null 2>&1 &
    fi
    pid=$!
    if [ "$platform" = xcb ]; then
        until xwininfo -display ":$display" -name "$title" 2>/dev/null | grep -q IsViewable; do
            tries=$((tries + 1))
            [ "$tries" -lt 200 ] || { kill "$pid"; echo "$0: no window from $file" >&2; exit 1; }
            sleep 0.05
        done
    fi
    while [ "$same" -lt 5 ]; do
        sleep 0.1
        now=$(state "$pid") || { echo "$0: $file ended early" >&2; exit 1; }
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$now
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "${now#*/}"
}

median() {
    local platform=$1 file=$2 i
    for ((i = 0; i < runs; i++)); do
        resident "$platform" "$file"
    done | sort -n | sed -n "$(((runs + 1) / 2))p"
}

printf '%-10s %12s %12s %6s\n' platform program bare ratio
for platform in xcb offscreen; do
    ours=$(median "$platform" "$program")
    floor=$(median "$platform" "$bare")
    awk -v p="$platform" -v a="$ours" -v b="$floor" \
        'BEGIN { printf "%-10s %8.1f MiB %8.1f MiB %6.3f\n", p, a / 1024, b / 1024, a / b }'
done
