#pragma once

#include <string>

#include "port_help/present_ports.h"

namespace rq {

// Whether the user may write path, by access(W_OK) and the node's owner,
// group and mode; nothing is opened. A path that is not there raises no
// objection. The group is named only where joining it would give the right:
// the group may write, it is not root's and the user is not in it yet.
PortAccess AccessOf(const std::string& path);

}  // namespace rq
