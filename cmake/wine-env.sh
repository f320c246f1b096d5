# Sourced by the Wine launchers, with $wine set: a quiet Wine that offers to
# install nothing and makes no entries in the user's menus, and $server, the
# Wine server that goes with $wine.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}"
server=$(dirname "$wine")/wineserver

# Wine's spooler hands jobs to CUPS, and lists CUPS's queues as its printers:
# those of the tests' own print service, given as RQ_CUPS_SERVER, and with
# RQ_NO_PRINT_SERVICE set a socket where none listens.
if [ -n "${RQ_CUPS_SERVER:-}" ]; then
    export CUPS_SERVER="$RQ_CUPS_SERVER${RQ_NO_PRINT_SERVICE:+.absent}"
fi
[ -x "$server" ] || server=wineserver

# Wine writes Linux file names in the locale's character set: without UTF-8
# (a bare machine or CI may set no locale at all) it cannot make a file whose
# name goes beyond ASCII.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi
