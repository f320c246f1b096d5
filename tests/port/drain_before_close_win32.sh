#!/bin/sh
# Whether Close lets a port take every byte before releasing it, as Linux
# sees it under Wine:
#
#   drain_before_close_win32.sh EMULATOR... PORT_TESTS
#
# Runs the case SerialPortTest.CloseLetsThePortTakeEveryByteFirst under
# strace. The case writes 1D 56 00 to COM1, which the fixture wine_test_port
# leads to a pseudo-terminal; a pseudo-terminal takes bytes as they are
# written, so only the calls show the difference: on that descriptor the
# next call after the write must be the drain (ioctl TCSBRK, tcdrain's), and
# the close only after it. Exits with 77, skipped, where the case skips.
set -eu
command -v strace >/dev/null 2>&1 || { echo "$0: no strace: apt-get install strace" >&2; exit 1; }
trace=$(mktemp)
output=$(mktemp)
trap 'rm -f "$trace" "$output"' EXIT

if ! strace -f -qq -e trace=write,ioctl,close -o "$trace" \
        "$@" --gtest_filter=SerialPortTest.CloseLetsThePortTakeEveryByteFirst >"$output" 2>&1; then
    cat "$output"
    exit 1
fi
if grep -q '^\[  SKIPPED \]' "$output"; then
    cat "$output"
    exit 77
fi

# Lines read "TID  call(arguments) = result", or "<unfinished ...>" when
# another thread comes between; the call's start is what counts.
awk '
    fd == "" && $2 ~ /^write\([0-9]+,$/ && index($0, "\"\\35V\\0\", 3") {
        thread = $1
        fd = substr($2, 7, length($2) - 7)
        next
    }
    fd != "" && $1 == thread && $2 == "ioctl(" fd "," { next_call = "ioctl " $3; exit }
    fd != "" && $1 == thread && $2 == "close(" fd ")" { next_call = "close"; exit }
    END {
        if (fd == "") {
            print "the write of 1D 56 00 is not in the trace"
            exit 1
        }
        if (next_call != "ioctl TCSBRK,") {
            print "after the write of 1D 56 00 to descriptor " fd " came " (next_call == "" ? "nothing" : next_call) \
                  ", not the drain (ioctl TCSBRK)"
            exit 1
        }
        print "descriptor " fd ": the write of 1D 56 00, the drain, then the close"
    }' "$trace"
