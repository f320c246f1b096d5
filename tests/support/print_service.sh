#!/bin/sh
# The tests' own print service, set up and taken down by CTest's fixture
# print_service:
#
#   print_service.sh start FOLDER
#   print_service.sh stop FOLDER
#
# start runs a cupsd of Debian's cups package with a configuration, spool
# and state of its own in FOLDER, listening on the socket FOLDER/cups.sock
# alone (no network port, no printer sharing or discovery), and sets up its
# raw queues, with no driver:
#
#   rq4700         the default; its device a listener of the case's own
#                  (the cases point it there: lpadmin -v)
#   rq4700-parada  stopped (cupsdisable)
#   rq4700-recusa  taking no jobs (cupsreject)
#
# Every program of the tests reaches it by CUPS_SERVER=FOLDER/cups.sock,
# Wine's spooler too. stop ends that cupsd and removes FOLDER; it may run
# any number of times. FOLDER is under /tmp: the cupsd runs its backends as
# the user lp, who must reach the spool.
set -eu
action=$1
folder=$2
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)

fail() {
    echo "$0: $*" >&2
    exit 1
}

# The cupsd of an earlier start, known by its configuration's name: a
# process number alone may belong to another program by now.
stop_service() {
    [ -f "$folder/cupsd.pid" ] || return 0
    pid=$(cat "$folder/cupsd.pid")
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF " $folder/cups-files.conf"; then
        kill "$pid" 2>/dev/null || true
        tries=0
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 200 ]; do
            sleep 0.05
            tries=$((tries + 1))
        done
    fi
}

case $action in
stop)
    stop_service
    rm -rf "$folder"
    ;;
start)
    [ -x "$cupsd" ] || fail "no cupsd: apt-get install cups"
    stop_service
    rm -rf "$folder"
    mkdir -p "$folder/spool/tmp" "$folder/state" "$folder/cache" "$folder/log"
    chmod 755 "$folder"
    cat >"$folder/cupsd.conf" <<EOF
Listen $folder/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
DirtyCleanInterval 0
LogLevel info
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    cat >"$folder/cups-files.conf" <<EOF
ServerRoot $folder
RequestRoot $folder/spool
TempDir $folder/spool/tmp
StateDir $folder/state
CacheDir $folder/cache
Printcap $folder/state/printcap
ErrorLog $folder/log/error_log
AccessLog $folder/log/access_log
PageLog $folder/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
EOF
    "$cupsd" -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf" </dev/null >"$folder/log/cupsd.out" 2>&1 &
    echo $! >"$folder/cupsd.pid"
    export CUPS_SERVER="$folder/cups.sock"
    tries=0
    until lpstat -r 2>/dev/null | grep -q "is running"; do
        tries=$((tries + 1))
        [ $tries -lt 200 ] || fail "the cupsd did not start: $(cat "$folder/log/cupsd.out" "$folder/log/error_log" 2>/dev/null)"
        sleep 0.05
    done
    # socket://127.0.0.1:9 (discard) until a case points a queue elsewhere.
    lpadmin -p rq4700 -E -v socket://127.0.0.1:9 -D "RQ-4700 de teste"
    lpadmin -d rq4700
    lpadmin -p rq4700-parada -E -v socket://127.0.0.1:9 -D "RQ-4700 parada"
    cupsdisable rq4700-parada
    lpadmin -p rq4700-recusa -E -v socket://127.0.0.1:9 -D "RQ-4700 que recusa"
    cupsreject rq4700-recusa
    ;;
*)
    fail "usage: $0 start|stop FOLDER"
    ;;
esac
