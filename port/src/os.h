#pragma once

// The operating system under the channel: the opens of each kind of target
// (target.h). One thin file per system (system_posix.cpp, system_win32.cpp)
// opens files, devices and the standard output; the network is written once
// over each system's sockets (network_connection.cpp). Nothing else in the
// channel knows which system it runs on. Every function returns 0 or the
// program's error code (error_codes.h), captured where the call failed, and
// what the system said of the failure in said.

#include <string_view>

#include "port/line_request.h"
#include "port/port_address.h"
#include "target.h"

namespace rq::os {

// What an address is opened for: to send it the bytes of an action, or to
// exchange bytes with the printer.
enum class Use { Output, Exchange };

// Opens a file or device address that was not refused, by its system name.
//
// For output: a missing file is created, an existing one emptied; others
// may read it but not write it meanwhile. A device is opened as the device
// it is: never created, and a port (a terminal, a printer's or parallel
// port's node) held for this program alone; a device every program shares,
// such as /dev/null, is not held. A serial line is set as line asks
// (nothing changes for an empty request) until Release puts it back; a
// line that does not take a setting fails the open with the setting in
// said.lineRefused. Any other target ignores line.
//
// For an exchange, reading and writing, to ask the printer: never created
// or emptied, claimed as for output. A serial line passes every byte as it
// comes, both ways, and is set as line asks, all of it put back at
// Release, which drops what was neither sent nor read. Where Read cannot
// hear the target (CanRead false: a file, a pipe, on Windows a device that
// is no serial port) it is handed back unclaimed and untouched, to be let go.
int Open(const PortAddress& address, Use use, const LineRequest& line, TargetPtr& target, SystemSaid& said) noexcept;

// A TCP connection to a printer on the network (a network address), made
// within NetworkTimeLimit() (network_time_limit.h), trying each address the
// name has. It is a character device: each statement goes out in one send
// at its end, with no delay for small packets. Its Release ends the data
// and waits, within the same limit, until the printer's system has
// acknowledged every byte (10060 otherwise), then NetworkCloseWait() for a
// close or a reset (10054); a printer that keeps the connection open has
// its bytes all the same. A printer that ended its side before the last
// bytes went out gives 10054 there too. No lock.
int OpenConnection(const NetworkPeer& peer, TargetPtr& target, SystemSaid& said) noexcept;

// The process's standard output, which the target does not own.
int OpenStandardOutput(TargetPtr& target, SystemSaid& said) noexcept;

// A raw job, named jobTitle, on a print queue address of the system's print
// service (print_queue_posix.cpp: CUPS; print_queue_win32.cpp: the spooler).
// A queue that is stopped or paused, where the job would only wait, is
// refused. Each write goes into the job as it is, with no filter or driver
// between; Release hands the job over and waits until the service has
// accepted it, or cancels it after a failed write or when nothing was
// written. Like a character device, it gets each statement at its end.
int OpenPrintQueue(const PortAddress& address, std::string_view jobTitle, TargetPtr& target,
                   SystemSaid& said) noexcept;

}  // namespace rq::os
