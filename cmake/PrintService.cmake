# The tests' own print service (tests/support/print_service.sh, CTest's
# fixture print_service): its folder, one for each build folder, under /tmp,
# where the user lp that runs CUPS's backends reaches the spool, and the
# socket every program of the tests reaches it by (CUPS_SERVER).
string(MD5 rq_print_service_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${rq_print_service_hash}" 0 12 rq_print_service_hash)
set(RQ_PRINT_SERVICE /tmp/rq4700-cups-${rq_print_service_hash})
set(RQ_CUPS_SERVER ${RQ_PRINT_SERVICE}/cups.sock)
