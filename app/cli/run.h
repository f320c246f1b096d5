#pragma once

#include <string>

#include "arguments.h"
#include "port/port_address.h"

namespace rq::cli {

// Sends the actions, the whole list arguments.repeat times, each as its own
// action, a serial line set as arguments.line asks; stops at the first
// failure unless arguments.keepGoing. Reports as it goes (console.h) and
// returns the exit status: 0 when every action went out, 1 when one failed,
// 3 when none failed and estado found that the printer cannot print.
int RunActions(const Arguments& arguments);

// Where a name led, as the channel read it, for the reports: the name, and
// the device the system got if that is another name.
std::string Destination(const PortAddress& address);

}  // namespace rq::cli
