// Which names mean a printer on the network, and what they name: the rule
// both systems' files build on. Only the names are looked at; nothing is
// opened or looked up.

#include <gtest/gtest.h>

#include "network_name.h"

namespace {

using rq::os::NetworkName;
using rq::os::ParseNetworkName;

constexpr auto None = NetworkName::None;
constexpr auto Network = NetworkName::Network;
constexpr auto Malformed = NetworkName::Malformed;

const char* KindName(NetworkName::Kind kind)
{
    return kind == None ? "None" : kind == Network ? "Network" : "Malformed";
}

TEST(NetworkName, NetworkNamesGiveHostAndPort)
{
    const struct {
        const char* name;
        const char* host;
        unsigned port;
        bool numeric;
    } cases[] = {
        {"tcp://printer", "printer", 9100, false},
        {"TCP://Printer.Local:9101", "Printer.Local", 9101, false},
        {"Tcp://caixa-1.loja_2.example.", "caixa-1.loja_2.example.", 9100, false},
        {"tcp://192.168.0.50", "192.168.0.50", 9100, true},
        {"tcp://192.168.0.50:1", "192.168.0.50", 1, true},
        {"tcp://192.168.000.050:65535", "192.168.0.50", 65535, true},
        {"tcp://[fe80::1%eth0]:9100", "fe80::1%eth0", 9100, true},
        {"tcp://[::1]", "::1", 9100, true},
        {"tcp://[2001:db8::7:1]:515", "2001:db8::7:1", 515, true},
        {"tcp://[1:2:3:4:5:6:7:8]", "1:2:3:4:5:6:7:8", 9100, true},
        {"tcp://[::ffff:192.0.2.1]:9100", "::ffff:192.0.2.1", 9100, true},
        {"tcp://[1::]", "1::", 9100, true},
        {"tcp://[fe80::a%12]", "fe80::a%12", 9100, true},
        {"tcp://printer:09100", "printer", 9100, false},
        {"192.168.0.50:9100", "192.168.0.50", 9100, true},
        {"010.0.0.1:9100", "10.0.0.1", 9100, true},
        {"127.0.0.1:65535", "127.0.0.1", 65535, true},
    };
    for (const auto& c : cases) {
        const NetworkName network = ParseNetworkName(c.name);
        EXPECT_STREQ(KindName(network.kind), "Network") << '"' << c.name << '"';
        EXPECT_EQ(network.host, c.host) << '"' << c.name << '"';
        EXPECT_EQ(network.port, c.port) << '"' << c.name << '"';
        EXPECT_EQ(network.numeric, c.numeric) << '"' << c.name << '"';
    }
}

TEST(NetworkName, OthersAreMalformedOrNoNetworkName)
{
    const struct {
        const char* name;
        NetworkName::Kind kind;
    } cases[] = {
        {"tcp://", Malformed},
        {"TCP://", Malformed},
        {"tcp://:9100", Malformed},
        {"tcp://host:", Malformed},
        {"tcp://host:0", Malformed},
        {"tcp://host:65536", Malformed},
        {"tcp://host:99999", Malformed},
        {"tcp://host:123456", Malformed},
        {"tcp://host:abc", Malformed},
        {"tcp://host:-1", Malformed},
        {"tcp://host:+80", Malformed},
        {"tcp://host:9100:1", Malformed},
        {"tcp:// host", Malformed},
        {"tcp://host name", Malformed},
        {"tcp://host :9100", Malformed},
        {"tcp://host: 9100", Malformed},
        {"tcp://host:9100 ", Malformed},
        {"tcp://host:9100/", Malformed},
        {"tcp://host/", Malformed},
        {"tcp://user@host", Malformed},
        {"tcp://a..b", Malformed},
        {"tcp://.host", Malformed},
        {"tcp://h\xC3\xA9st", Malformed},
        {"tcp://300.1.1.1", Malformed},
        {"tcp://1.2.3", Malformed},
        {"tcp://1.2.3.4.5", Malformed},
        {"tcp://3232235520", Malformed},
        {"tcp://1.2.3.0004", Malformed},
        {"tcp://[::1", Malformed},
        {"tcp://[]", Malformed},
        {"tcp://[::1]x", Malformed},
        {"tcp://[::1]:", Malformed},
        {"tcp://[::1]:0", Malformed},
        {"tcp://[::1] :9100", Malformed},
        {"tcp://[gg::1]", Malformed},
        {"tcp://[1:2:3:4:5:6:7:8:9]", Malformed},
        {"tcp://[1:2:3:4:5:6:7]", Malformed},
        {"tcp://[1::2::3]", Malformed},
        {"tcp://[12345::1]", Malformed},
        {"tcp://[1:]", Malformed},
        {"tcp://[:1]", Malformed},
        {"tcp://[::1%]", Malformed},
        {"tcp://[::1% eth0]", Malformed},
        {"tcp://[::ffff:01.2.3.4]", Malformed},
        {"tcp://[192.168.0.1]", Malformed},
        {"tcp://[printer]", Malformed},
        {"127.0.0.1:0", Malformed},
        {"127.0.0.1:65536", Malformed},
        {"127.0.0.1:99999", Malformed},
        {"127.0.0.1:", Malformed},
        {"127.0.0.1:abc", Malformed},
        {"127.0.0.1:9100 ", Malformed},
        {"127.0.0.1:9100.txt", Malformed},
        {"256.1.1.1:9100", Malformed},
        {"1.2.3.1000:9100", Malformed},
        {" tcp://printer", None},
        {" 192.168.0.50:9100", None},
        {"tcp:printer", None},
        {"tcp:/printer", None},
        {"tcpx://printer", None},
        {"udp://printer:9100", None},
        {"http://printer", None},
        {"tc", None},
        {"", None},
        {"192.168.0.50", None},
        {"1.2.3:9100", None},
        {"1.2.3.4.5:9100", None},
        {"1..2.3:9100", None},
        {"a1.2.3.4:9100", None},
        {"/tmp/1.2.3.4:9100", None},
        {"COM1", None},
        {"recibo.bin", None},
    };
    for (const auto& c : cases) {
        const NetworkName network = ParseNetworkName(c.name);
        EXPECT_STREQ(KindName(network.kind), KindName(c.kind)) << '"' << c.name << '"';
        EXPECT_EQ(network.host, "") << '"' << c.name << '"';
        EXPECT_EQ(network.port, 0u) << '"' << c.name << '"';
    }
}

TEST(NetworkName, TheInvalidDomainNeverResolves)
{
    for (const char* host : {"printer.invalid", "PRINTER.INVALID", "a.b.invalid.", "invalid", "Invalid."})
        EXPECT_TRUE(rq::os::NeverResolves(host)) << host;
    for (const char* host : {"printer", "printer.invalid.example", "xinvalid", "invalid.lan", "nvalid", "127.0.0.1"})
        EXPECT_FALSE(rq::os::NeverResolves(host)) << host;
}

}  // namespace
