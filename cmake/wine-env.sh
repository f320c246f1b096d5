# Sourced by the Wine launchers, with $wine set: a quiet Wine that offers to
# install nothing and makes no entries in the user's menus, and $server, the
# Wine server that goes with $wine.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}"
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
