#include "network_name.h"

#include <string_view>

namespace rq::os {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

bool IsLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

bool StartsWithNoCase(std::string_view text, std::string_view lowerCase)
{
    if (text.size() < lowerCase.size())
        return false;
    for (std::size_t i = 0; i < lowerCase.size(); ++i) {
        const char c = IsLetter(text[i]) ? static_cast<char>(text[i] | 0x20) : text[i];
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

using Fault = NetworkNameFault;

// Four numbers of up to three digits, 0 to 255, between dots. The address
// as a person reads it: leading zeros, as some printers' status pages print
// them, are decimal, never octal. The normal form goes to text.
Fault ParseDottedQuad(std::string_view digits, bool leadingZeros, std::string* text)
{
    std::string normal;
    int parts = 0;
    bool valid = true;
    for (std::size_t at = 0;;) {
        std::size_t end = at;
        while (end < digits.size() && IsDigit(digits[end]))
            ++end;
        const std::string_view part = digits.substr(at, end - at);
        unsigned value = 0;
        for (const char c : part.substr(0, 4))
            value = value * 10 + static_cast<unsigned>(c - '0');
        if (part.empty() || part.size() > 3 || value > 255 || (!leadingZeros && part.size() > 1 && part[0] == '0'))
            valid = false;
        normal += (parts++ == 0 ? "" : ".") + std::to_string(value);
        if (end == digits.size())
            break;
        if (digits[end] != '.')
            return Fault::InvalidIpv4;
        at = end + 1;
    }
    if (parts < 4)
        return Fault::IncompleteIpv4;
    if (parts > 4 || !valid)
        return Fault::InvalidIpv4;
    if (text)
        *text = normal;
    return Fault::None;
}

// The text forms of an IPv6 address: eight groups of up to four hex digits,
// one run of zero groups written "::", the last two groups as a dotted IPv4
// address. The system would take nothing else as an address.
bool IsIpv6Address(std::string_view text)
{
    int groups = 0;
    bool elided = false;
    std::size_t at = 0;
    if (text.compare(0, 2, "::") == 0) {
        elided = true;
        at = 2;
        if (at == text.size())
            return true;
    }
    for (;;) {
        std::size_t end = at;
        while (end < text.size() && IsHexDigit(text[end]))
            ++end;
        if (end < text.size() && text[end] == '.') {
            if (ParseDottedQuad(text.substr(at), false, nullptr) != Fault::None)
                return false;
            groups += 2;
            break;
        }
        if (end == at || end - at > 4)
            return false;
        ++groups;
        at = end;
        if (at == text.size())
            break;
        if (text[at] != ':' || ++at == text.size())
            return false;
        if (text[at] == ':') {
            if (elided)
                return false;
            elided = true;
            if (++at == text.size())
                break;
        }
    }
    return elided ? groups < 8 : groups == 8;
}

// The interface of a link-local address: a name such as eth0, or a number.
bool IsZone(std::string_view zone)
{
    if (zone.empty())
        return false;
    for (const char c : zone) {
        if (!IsLetter(c) && !IsDigit(c) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// Letters, digits, hyphens and underscores in labels between single dots; a
// final dot is allowed. A name of digits and dots only is an IPv4 address
// or nothing: no resolver may guess what "1.2.3" or "3232235570" means.
Fault ParseHostName(std::string_view host, NetworkName& network)
{
    if (host.empty())
        return Fault::NoHost;
    if (host.size() > 253 || host[0] == '.')
        return Fault::InvalidHostName;
    bool digitsAndDots = true;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (c == '.') {
            if (i + 1 < host.size() && host[i + 1] == '.')
                return Fault::InvalidHostName;
        } else if (!IsDigit(c)) {
            if (!IsLetter(c) && c != '-' && c != '_')
                return Fault::InvalidHostName;
            digitsAndDots = false;
        }
    }
    if (digitsAndDots) {
        network.numeric = true;
        return ParseDottedQuad(host, true, &network.host);
    }
    network.host = std::string(host);
    return Fault::None;
}

Fault ParsePort(std::string_view digits, unsigned& port)
{
    if (digits.empty())
        return Fault::NoPort;
    unsigned long value = 0;
    for (const char c : digits) {
        if (!IsDigit(c))
            return Fault::PortNotANumber;
        value = value < 100000 ? value * 10 + static_cast<unsigned long>(c - '0') : value;
    }
    if (value == 0)
        return Fault::PortZero;
    if (value > 65535)
        return Fault::PortOutOfRange;
    port = static_cast<unsigned>(value);
    return Fault::None;
}

// HOST, [IPV6] or either with :PORT, the part after "tcp://".
Fault ParseAuthority(std::string_view authority, NetworkName& network)
{
    network.port = DefaultPrinterPort;
    std::string_view rest;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return Fault::InvalidIpv6;
        const std::string_view address = authority.substr(1, close - 1);
        const std::size_t percent = address.find('%');
        if (!IsIpv6Address(address.substr(0, percent)) ||
            (percent != std::string_view::npos && !IsZone(address.substr(percent + 1))))
            return Fault::InvalidIpv6;
        network.host = std::string(address);
        network.numeric = true;
        rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':')
            return Fault::InvalidIpv6;
    } else {
        const std::size_t colon = authority.find(':');
        if (const Fault fault = ParseHostName(authority.substr(0, colon), network); fault != Fault::None)
            return fault;
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    return rest.empty() ? Fault::None : ParsePort(rest.substr(1), network.port);
}

// Four runs of digits between dots, then a colon: meant as an address and
// port, whatever follows.
bool LooksLikeAddressAndPort(std::string_view name)
{
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t start = at;
        while (at < name.size() && IsDigit(name[at]))
            ++at;
        if (at == start || at == name.size() || name[at] != (part < 3 ? '.' : ':'))
            return false;
        ++at;
    }
    return true;
}

}  // namespace

NetworkName ParseNetworkName(const char* name)
{
    const std::string_view text(name);
    NetworkName network;
    Fault fault = Fault::None;
    if (StartsWithNoCase(text, "tcp://")) {
        network.kind = NetworkName::Network;
        fault = text.find(' ') != std::string_view::npos ? Fault::Space : ParseAuthority(text.substr(6), network);
    } else if (LooksLikeAddressAndPort(text)) {
        const std::size_t colon = text.find(':');
        network.kind = NetworkName::Network;
        network.numeric = true;
        fault = text.find(' ') != std::string_view::npos ? Fault::Space
                : ParseDottedQuad(text.substr(0, colon), true, &network.host) != Fault::None
                    ? Fault::InvalidIpv4
                    : ParsePort(text.substr(colon + 1), network.port);
    }
    if (fault != Fault::None) {
        network.kind = NetworkName::Malformed;
        network.fault = fault;
    }
    if (network.kind != NetworkName::Network) {
        network.host.clear();
        network.numeric = false;
        network.port = 0;
    }
    return network;
}

bool NeverResolves(const std::string& host) noexcept
{
    std::string_view name(host);
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    constexpr std::string_view under = ".invalid";
    return (name.size() == under.size() - 1 && StartsWithNoCase(name, under.substr(1))) ||
           (name.size() > under.size() && StartsWithNoCase(name.substr(name.size() - under.size()), under));
}

}  // namespace rq::os
