#pragma once

#include <string>
#include <string_view>

#include "port_help/present_ports.h"

namespace rq {

// Whether the user may write path, by access(W_OK) and the node's owner,
// group and mode; nothing is opened. A path that is not there raises no
// objection. The group is named only where joining it would give the right
// and nothing beyond ports: a group for ports (IsPortGroup) that may write,
// and that the user is not in yet.
PortAccess AccessOf(const std::string& path);

// The user whose pseudo-terminal path is, when it is another user's (one
// that user's rq4700-sim made); else empty.
std::string OtherUsersTerminal(const std::string& path);

// The groups the systems give ports to: dialout and uucp for serial lines,
// lp for parallel ports and USB printers. Never tty, disk, root and the like,
// whose members may do far more than write a port.
bool IsPortGroup(std::string_view group);

}  // namespace rq
