#pragma once

#include <string>

#include "arguments.h"
#include "port/port_address.h"

namespace rq::cli {

// Sends the actions, the whole list arguments.repeat times, each as its own
// action, a serial line set as arguments.line asks; stops at the first
// failure unless arguments.keepGoing, and at the next safe point after an
// interruption (interruption.h). Reports as it goes (console.h) and returns
// the exit status: 0 when every action went out, 1 when one failed, 3 when
// none failed and estado found that the printer cannot print, 128 and the
// signal's number when interrupted.
int RunActions(const Arguments& arguments);

// Where a name led, as the channel read it, for the reports: the name, and
// the device the system got if that is another name; for a file whose name
// looks like a port's, the file and the port it likely meant.
std::string Destination(const PortAddress& address);

}  // namespace rq::cli
