#pragma once

#include <functional>
#include <vector>

#include "port_help/present_ports.h"

namespace rq::cli {

// Looks the ports up into ports: false when the lookup itself failed.
using PortSearch = std::function<bool(std::vector<PresentPort>& ports)>;

// --listar: the ports present, one per line on standard output, as the
// window's list shows them; with raw, the name, description, "escrita" or
// "sem-escrita" and the group, separated by tabs. What the devices say of
// themselves is shown as every line shows outside text (shown_text.h), so
// that no line or field can be broken. Returns the exit status: 0, or 1
// when the lookup failed.
int ListPorts(bool raw, const PortSearch& search);

}  // namespace rq::cli
