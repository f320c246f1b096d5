#pragma once

// What the reading of a port name (port_address.cpp) asks of the system it
// runs on: one small file per system (port_address_posix.cpp,
// port_address_win32.cpp). Nothing is opened.

#include <cstddef>
#include <string_view>

#include "port/port_address.h"

namespace rq::os {

// The length of a name with no zero byte, counted as the system counts it;
// false for bytes the system can take for no name.
bool NameLength(std::string_view name, std::size_t& length);

// Where a name that is neither empty nor a network name leads: its kind
// (device or file), the name the system is handed, its full path and where a
// link leads; on Linux a missing name that would land in /dev is refused.
void Locate(PortAddress& address);

}  // namespace rq::os
