#!/bin/bash
# Runs a program on a terminal of its own, as a Windows program under Wine
# gets a console from one:
#
#   on_a_console.sh PROGRAM [ARGUMENTS...]
#
# script (util-linux) makes the terminal; its status is the program's. The
# program is told so in RQ_ON_A_CONSOLE.
set -eu
command -v script >/dev/null 2>&1 || { echo "$0: no script: apt-get install bsdutils" >&2; exit 1; }
export RQ_ON_A_CONSOLE=1
exec script -qec "$(printf '%q ' "$@")" /dev/null </dev/null
