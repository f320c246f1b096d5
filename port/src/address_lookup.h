#pragma once

// getaddrinfo, the same call on both systems, and its list of addresses in
// the form of socket.h. Included by each system's socket file after the
// system's own headers, which declare it.

#include <cerrno>
#include <memory>
#include <string>

#include "socket.h"

namespace rq::os::sockets {

// The addresses of host (a name, or an address when numeric) for a TCP
// connection to port; codeOf(error) is the program's code for getaddrinfo's
// failure, read at once.
template <typename CodeOf>
LookUpResult LookUpAddresses(const std::string& host, unsigned port, bool numeric, CodeOf codeOf)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | (numeric ? AI_NUMERICHOST : 0);
    addrinfo* list = nullptr;
    LookUpResult result;
    // What failed on the way, where the system says it in errno, is read
    // from a clean start.
    errno = 0;
    if (const int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list)) {
        result.error = codeOf(error);
        return result;
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, &freeaddrinfo);
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        Address address{entry->ai_family, entry->ai_socktype, entry->ai_protocol, {}, {}};
        const auto* bytes = reinterpret_cast<const unsigned char*>(entry->ai_addr);
        address.bytes.assign(bytes, bytes + entry->ai_addrlen);
        char text[NI_MAXHOST] = {};
        if (getnameinfo(entry->ai_addr, static_cast<socklen_t>(entry->ai_addrlen), text, sizeof text, nullptr, 0,
                        NI_NUMERICHOST) == 0)
            address.text = text;
        result.addresses.push_back(std::move(address));
    }
    return result;
}

}  // namespace rq::os::sockets
