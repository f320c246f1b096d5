#pragma once

#include <functional>
#include <vector>

#include "port_help/present_ports.h"

namespace rq::cli {

// Looks the ports up into ports: false when the lookup itself failed.
using PortSearch = std::function<bool(std::vector<PresentPort>& ports)>;

// --listar: the ports present, one per line on standard output, as the
// window's list shows them; with raw, the name, description, "escrita" or
// "sem-escrita" and the group, separated by tabs. Characters that could
// break a line or a field (controls) are shown as \xHH. Returns the exit
// status: 0, or 1 when the lookup failed.
int ListPorts(bool raw, const PortSearch& search);

}  // namespace rq::cli
