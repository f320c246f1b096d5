#!/bin/sh
# What Close does to a device after a write, as Linux sees it under Wine:
#
#   calls_after_write_win32.sh CASE BYTES NEXT EMULATOR... PORT_TESTS
#
# Runs the case CASE of PORT_TESTS under strace. The case writes BYTES (as
# strace quotes them: "\35V\0", 3 for 1D 56 00) to a device; on that
# descriptor the next call after the write must be NEXT: "drain" (ioctl
# TCSBRK, tcdrain's) for a port that took the bytes, then the close only
# after it; "close" for a device whose write failed, which is not drained
# (neither tcdrain nor fsync, Wine's drain of other devices). Exits with 77,
# skipped, where the case skips.
set -eu
command -v strace >/dev/null 2>&1 || { echo "$0: no strace: apt-get install strace" >&2; exit 1; }
case=$1
bytes=$2
next=$3
shift 3
trace=$(mktemp)
output=$(mktemp)
trap 'rm -f "$trace" "$output"' EXIT

if ! strace -f -qq -e trace=write,ioctl,fsync,close -o "$trace" "$@" --gtest_filter="$case" >"$output" 2>&1; then
    cat "$output"
    exit 1
fi
if grep -q '^\[  SKIPPED \]' "$output"; then
    cat "$output"
    exit 77
fi

# Lines read "TID  call(arguments) = result", or "<unfinished ...>" when
# another thread comes between; the call's start is what counts.
BYTES=$bytes NEXT=$next awk '
    BEGIN { bytes = ENVIRON["BYTES"]; next_expected = ENVIRON["NEXT"] }
    fd == "" && $2 ~ /^write\([0-9]+,$/ && index($0, bytes) {
        thread = $1
        fd = substr($2, 7, length($2) - 7)
        next
    }
    fd != "" && $1 == thread && $2 == "ioctl(" fd "," { next_call = ($3 == "TCSBRK," ? "drain" : "ioctl " $3); exit }
    fd != "" && $1 == thread && $2 == "fsync(" fd ")" { next_call = "fsync"; exit }
    fd != "" && $1 == thread && $2 == "close(" fd ")" { next_call = "close"; exit }
    END {
        if (fd == "") {
            print "the write of " bytes " is not in the trace"
            exit 1
        }
        if (next_call != next_expected) {
            print "after the write of " bytes " to descriptor " fd " came " (next_call == "" ? "nothing" : next_call) \
                  ", not " next_expected
            exit 1
        }
        print "descriptor " fd ": the write of " bytes ", then " next_call
    }' "$trace"
