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

// Four numbers of up to three digits, 0 to 255, between dots. The address
// as a person reads it: leading zeros, as some printers' status pages print
// them, are decimal, never octal. The normal form goes to text.
bool ParseDottedQuad(std::string_view digits, bool leadingZeros, std::string* text)
{
    std::string normal;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (digits.empty() || digits[0] != '.')
                return false;
            digits.remove_prefix(1);
            normal += '.';
        }
        std::size_t length = 0;
        unsigned value = 0;
        while (length < digits.size() && IsDigit(digits[length]) && length < 4)
            value = value * 10 + static_cast<unsigned>(digits[length++] - '0');
        if (length == 0 || length > 3 || value > 255 || (!leadingZeros && length > 1 && digits[0] == '0'))
            return false;
        digits.remove_prefix(length);
        normal += std::to_string(value);
    }
    if (!digits.empty())
        return false;
    if (text)
        *text = normal;
    return true;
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
            if (!ParseDottedQuad(text.substr(at), false, nullptr))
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
bool ParseHostName(std::string_view host, NetworkName& network)
{
    if (host.empty() || host.size() > 253 || host[0] == '.')
        return false;
    bool digitsAndDots = true;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (c == '.') {
            if (i + 1 < host.size() && host[i + 1] == '.')
                return false;
        } else if (!IsDigit(c)) {
            if (!IsLetter(c) && c != '-' && c != '_')
                return false;
            digitsAndDots = false;
        }
    }
    if (digitsAndDots) {
        network.numeric = true;
        return ParseDottedQuad(host, true, &network.host);
    }
    network.host = std::string(host);
    return true;
}

bool ParsePort(std::string_view digits, unsigned& port)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    unsigned value = 0;
    for (const char c : digits) {
        if (!IsDigit(c))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

// HOST, [IPV6] or either with :PORT, the part after "tcp://".
bool ParseAuthority(std::string_view authority, NetworkName& network)
{
    network.port = DefaultPrinterPort;
    std::string_view rest;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view address = authority.substr(1, close - 1);
        const std::size_t percent = address.find('%');
        if (!IsIpv6Address(address.substr(0, percent)) ||
            (percent != std::string_view::npos && !IsZone(address.substr(percent + 1))))
            return false;
        network.host = std::string(address);
        network.numeric = true;
        rest = authority.substr(close + 1);
    } else {
        const std::size_t colon = authority.find(':');
        if (!ParseHostName(authority.substr(0, colon), network))
            return false;
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (rest.empty())
        return true;
    return rest[0] == ':' && ParsePort(rest.substr(1), network.port);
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
    if (StartsWithNoCase(text, "tcp://")) {
        network.kind = ParseAuthority(text.substr(6), network) ? NetworkName::Network : NetworkName::Malformed;
    } else if (LooksLikeAddressAndPort(text)) {
        const std::size_t colon = text.find(':');
        network.numeric = true;
        network.kind = ParseDottedQuad(text.substr(0, colon), true, &network.host) &&
                               ParsePort(text.substr(colon + 1), network.port)
                           ? NetworkName::Network
                           : NetworkName::Malformed;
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
