# Sourced by the Wine launchers, with $wine set: a quiet Wine that offers to
# install nothing and makes no entries in the user's menus, and $server, the
# Wine server that goes with $wine.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}"
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver

# Wine writes Linux file names in the locale's character set: without UTF-8
# (a bare machine or CI may set no locale at all) it cannot make a file whose
# name goes beyond ASCII.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi
