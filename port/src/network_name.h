#pragma once

#include <string>

#include "port/port_address.h"

namespace rq::os {

// A port name that means a printer on the network:
//   tcp://HOST or tcp://HOST:PORT  the scheme in any letter case; HOST a name,
//                                  a dotted IPv4 address or an IPv6 address in
//                                  brackets (a zone after '%' allowed); PORT
//                                  1-65535, DefaultPrinterPort when left out;
//   A.B.C.D:PORT                   a dotted IPv4 address with a port.
// A name that starts so but breaks the rules (no host, a port that is no
// number or out of range, a space anywhere) is Malformed and reaches
// nothing, and its fault says why. Every other name, a leading space
// included, is None: a file or device as before.
struct NetworkName {
    enum Kind { None, Network, Malformed };
    Kind kind = None;
    std::string host;      // as the resolver takes it: no brackets
    bool numeric = false;  // an address, which needs no name lookup
    unsigned port = 0;
    NetworkNameFault fault = NetworkNameFault::None;
};

constexpr unsigned DefaultPrinterPort = 9100;

NetworkName ParseNetworkName(const char* name);

// The reserved domain "invalid" and the names under it, which a resolver
// is to answer "no such name" for at once, without asking anyone.
bool NeverResolves(const std::string& host) noexcept;

}  // namespace rq::os
