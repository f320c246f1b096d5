// What a typed port name means, on each system: the one reading the
// channel opens by and the windows and the command line report. Nothing is
// opened; the file system is only looked at.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port/port_address.h"
#include "targets.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace rq::test {
namespace {

using Kind = PortAddress::Kind;

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::StandardOutput: return "standard output";
    case Kind::Network: return "network";
    case Kind::Device: return "device";
    case Kind::File: return "file";
    case Kind::PrintQueue: return "print queue";
    }
    return "?";
}

// What a reading says, in one line: "device /dev/ttyS0", "file x",
// "network 127.0.0.1:9101 (numeric)", "refused 3 (malformed: port 0)".
std::string Said(const PortAddress& address)
{
    const char* const refusals[] = {"", "zero byte", "too long", "malformed", "not text", "lands in /dev"};
    const char* const queueFaults[] = {"", "no name", "control character"};
    if (address.refusal == NameRefusal::MalformedQueueName)
        return "refused " + std::to_string(address.refusalCode) + " (malformed queue: " +
               queueFaults[static_cast<int>(address.queueFault)] + ")";
    const char* const faults[] = {"",         "no host",          "space",          "no port",
                                  "port 0",   "port out of range", "port no number", "incomplete IPv4",
                                  "bad IPv4", "bad IPv6",          "bad host name"};
    if (address.refusal == NameRefusal::MalformedNetworkName)
        return "refused " + std::to_string(address.refusalCode) + " (malformed: " +
               faults[static_cast<int>(address.networkFault)] + ")";
    if (address.Refused() && address.refusal != NameRefusal::LandsInDevices)
        return "refused " + std::to_string(address.refusalCode) + " (" +
               refusals[static_cast<int>(address.refusal)] + ")";
    std::string said = KindName(address.kind);
    if (address.kind == Kind::Network)
        said += " " + address.peer.Text() + (address.peer.numeric ? " (numeric)" : "");
    else if (address.kind != Kind::StandardOutput)
        said += " " + address.system;
    if (address.refusal == NameRefusal::LandsInDevices)
        said += ", refused " + std::to_string(address.refusalCode) + " (lands in /dev)";
    return said;
}

struct NameCase {
    std::string typed;
    std::string said;
};

void ExpectReadings(const std::vector<NameCase>& cases)
{
    for (const NameCase& c : cases) {
        const PortAddress address = ReadPortName(c.typed);
        EXPECT_EQ(Said(address), c.said) << '"' << c.typed.substr(0, 80) << '"';
        EXPECT_EQ(address.typed, c.typed);
    }
}

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

const std::string polishL = "\xC5\x81";  // one UTF-16 unit, two bytes

TEST(ReadPortName, TheSameOnEverySystem)
{
    ExpectReadings({
        {"", "standard output"},
        {"tcp://impressora", "network impressora:9100"},
        {"TCP://127.0.0.1:9101", "network 127.0.0.1:9101 (numeric)"},
        {"192.168.000.050:9100", "network 192.168.0.50:9100 (numeric)"},
        {"tcp://[fe80::1%eth0]:515", "network [fe80::1%eth0]:515 (numeric)"},
        {"tcp://", "refused 3 (malformed: no host)"},
        {"tcp://:9100", "refused 3 (malformed: no host)"},
        {"tcp://impressora:0", "refused 3 (malformed: port 0)"},
        {"127.0.0.1:0", "refused 3 (malformed: port 0)"},
        {"tcp://impressora:65536", "refused 3 (malformed: port out of range)"},
        {"tcp://impressora:abc", "refused 3 (malformed: port no number)"},
        {"127.0.0.1:9100.txt", "refused 3 (malformed: port no number)"},
        {"tcp://impressora:", "refused 3 (malformed: no port)"},
        {"tcp://impressora :9100", "refused 3 (malformed: space)"},
        {"127.0.0.1:9100 ", "refused 3 (malformed: space)"},
        {"tcp://192.168.0", "refused 3 (malformed: incomplete IPv4)"},
        {"tcp://3232235520", "refused 3 (malformed: incomplete IPv4)"},
        {"256.1.1.1:9100", "refused 3 (malformed: bad IPv4)"},
        {"tcp://1.2.3.4.5", "refused 3 (malformed: bad IPv4)"},
        {"tcp://[::1", "refused 3 (malformed: bad IPv6)"},
        {"tcp://[impressora]", "refused 3 (malformed: bad IPv6)"},
        {"tcp://caixa@impressora", "refused 3 (malformed: bad host name)"},
        {std::string("COM1\0x", 6), "refused 3 (zero byte)"},
        {std::string("\0", 1), "refused 3 (zero byte)"},
        {std::string(260, 'n'), "refused 3 (too long)"},
        {"tcp://" + std::string(254, 'n'), "refused 3 (too long)"},
        {Repeated(polishL, 260), "refused 3 (too long)"},
        {std::string(259, 'n'), "file " + std::string(259, 'n')},
        {"printer:caixa", "print queue caixa"},
        {"PRINTER:Caixa 1", "print queue Caixa 1"},
        {"Printer: caixa ", "print queue  caixa "},
        {"printer:\\\\servidor\\caixa", "print queue \\\\servidor\\caixa"},
        {"printer:", "refused 3 (malformed queue: no name)"},
        {"printer:caixa\t", "refused 3 (malformed queue: control character)"},
        {"printer:\x7F", "refused 3 (malformed queue: control character)"},
        {"printer:" + std::string(252, 'n'), "refused 3 (too long)"},
        {"printer", "file printer"},
        {"printers:caixa", "file printers:caixa"},
        {"./printer:caixa", "file ./printer:caixa"},
    });
}

// The longest name is 259 as each system counts: bytes on Linux, UTF-16
// units on Windows, where bytes of no character make no name at all.
TEST(ReadPortName, LengthAsThisSystemCountsIt)
{
#ifdef _WIN32
    ExpectReadings({
        {Repeated(polishL, 130), "file " + Repeated(polishL, 130)},
        {Repeated(polishL, 259), "file " + Repeated(polishL, 259)},
        {Repeated("\xF0\x9D\x84\x9E", 129) + "n", "file " + Repeated("\xF0\x9D\x84\x9E", 129) + "n"},
        {Repeated("\xF0\x9D\x84\x9E", 130), "refused 3 (too long)"},
        {"a\xC3(b", "refused 123 (not text)"},
        {"\xED\xA0\x80.bin", "refused 123 (not text)"},
    });
#else
    ExpectReadings({
        {Repeated(polishL, 129) + "n", "file " + Repeated(polishL, 129) + "n"},
        {Repeated(polishL, 130), "refused 3 (too long)"},
        {"a\xC3(b", "file a\xC3(b"},
        {"\xED\xA0\x80.bin", "file \xED\xA0\x80.bin"},
    });
#endif
}

#ifdef _WIN32

// Windows decides by where its full-path call says a name leads: a device
// is opened by its own name when it was typed so, else by that device path.
// The answers for COM5.txt, AUX, sub\COM5 and "COM5 " are Wine's and those
// of Windows before 11, which reads them as COM5.
TEST(ReadPortName, OnWindowsTheFullPathSaysWhichNamesAreDevices)
{
    ExpectReadings({
        {"COM1", "device COM1"},
        {"com9", "device com9"},
        {"COM1:", "device COM1:"},
        {"LPT1", "device LPT1"},
        {"NUL", "device NUL"},
        {"AUX", "device AUX"},
        {"COM10", "device \\\\.\\COM10"},
        {"com12:", "device \\\\.\\com12"},
        {"LPT10", "device \\\\.\\LPT10"},
        {"COM5.txt", "device \\\\.\\COM5"},
        {"com5.bin", "device \\\\.\\com5"},
        {"sub\\COM5", "device \\\\.\\COM5"},
        {"C:\\x\\COM5", "device \\\\.\\COM5"},
        {"COM5 ", "device \\\\.\\COM5"},
        {"\\\\.\\pipe\\caixa", "device \\\\.\\pipe\\caixa"},
        {"//./COM1", "device //./COM1"},
        {"COM0", "file COM0"},
        {"COM010", "file COM010"},
        {"COM12x", "file COM12x"},
        {"LPT12.txt", "file LPT12.txt"},
        {"COM\xEF\xBC\x91", "file COM\xEF\xBC\x91"},  // a full-width digit
        {"//dev/x", "file //dev/x"},
        {"recibo.bin", "file recibo.bin"},
    });
}

TEST(ReadPortName, OnWindowsThePathIsTheFullPath)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, folder), 0u);
    const std::string here = Utf8Name(folder);
    EXPECT_EQ(ReadPortName("recibo.bin").path, here + (here.back() == '\\' ? "" : "\\") + "recibo.bin");
    EXPECT_EQ(ReadPortName("C:\\loja\\..\\caixa\\recibo.bin").path, "C:\\caixa\\recibo.bin");
    EXPECT_EQ(ReadPortName("COM5.txt").path, "\\\\.\\COM5");
    EXPECT_EQ(ReadPortName("COM12").path, "\\\\.\\COM12");
    EXPECT_EQ(ReadPortName("COM1").path, "\\\\.\\COM1");
}

#else

TEST(ReadPortName, OnLinuxWindowsPortNamesAreTheFirstPorts)
{
    // Whether this machine has the port or not.
    const NameCase ports[] = {
        {"COM1", "/dev/ttyS0"}, {"com9", "/dev/ttyS8"}, {"COM1:", "/dev/ttyS0"},
        {"LPT1", "/dev/lp0"},   {"lpt9:", "/dev/lp8"},
    };
    for (const NameCase& c : ports) {
        const PortAddress address = ReadPortName(c.typed);
        EXPECT_STREQ(KindName(address.kind), "device") << c.typed;
        EXPECT_EQ(address.system, c.said) << c.typed;
        EXPECT_TRUE(address.Mapped()) << c.typed;
    }
    ExpectReadings({
        {"/dev/null", "device /dev/null"},
        {"COM10", "file COM10"},
        {"COM1::", "file COM1::"},
        {"COM5.txt", "file COM5.txt"},
        {"AUX", "file AUX"},
        {"sub\\COM5", "file sub\\COM5"},
        {"COM5 ", "file COM5 "},
        {"COM\xEF\xBC\x91", "file COM\xEF\xBC\x91"},  // a full-width digit
        {"recibo.bin", "file recibo.bin"},
    });
    EXPECT_EQ(ReadPortName("COM1").path, "/dev/ttyS0");
    EXPECT_FALSE(ReadPortName("/dev/null").Mapped());
}

// A file whose name looks like a port's: the port it likely meant, for the
// report to suggest; none for a name that looks like no port, nor for what
// is no file.
TEST(ReadPortName, OnLinuxAFileNamedLikeAPortSaysWhichPortItMeant)
{
    const struct {
        const char* typed;
        const char* meant;
    } cases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"ttyS0", "/dev/ttyS0"},
        {"ttyACM12", "/dev/ttyACM12"},
        {"lp0", "/dev/lp0"},
        {"usb/lp1", "/dev/usb/lp1"},
        {"rfcomm0", "/dev/rfcomm0"},
        {"serial/by-id/usb-FTDI-port0", "/dev/serial/by-id/usb-FTDI-port0"},
        {"dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM10", "/dev/ttyS9"},
        {"com32", "/dev/ttyS31"},
        {"LPT10", "/dev/lp9"},
        {"COM01", "COM1"},
        {"lpt009", "lpt9"},
        {"COM1 ", "COM1"},
        {"COM1:\t", "COM1:"},
        {"ttyUSB0  ", "/dev/ttyUSB0"},
        {"/dev/ttyUSB0 ", "/dev/ttyUSB0"},
        {"COM0", ""},
        {"COM010", "/dev/ttyS9"},
        {"COM5.txt", ""},
        {"tty", ""},
        {"ttyUSB", ""},
        {"ttyUSB0.bin", ""},
        {"lpr", ""},
        {"./ttyUSB0", ""},
        {"recibo.bin", ""},
        {"   ", ""},
        {"COM1", ""},        // a port: no file at all
        {"/dev/null", ""},   // a device
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadPortName(c.typed).meantPort, c.meant) << '"' << c.typed << '"';
}

// However a name leads into /dev, it names a device there: nothing is ever
// created in /dev or below, so a missing one is refused (2) with that reason.
class DevicesFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(symlink("/dev", (dir / "lnk").c_str()), 0);
        ASSERT_EQ(symlink("/dev/null", (dir / "nulo").c_str()), 0);
        ASSERT_EQ(symlink("/dev/rq4700-ausente", (dir / "ausente").c_str()), 0);
    }

    TempDir dir;
    const std::string missing = "rq4700-ausente-" + std::to_string(getpid());
};

TEST_F(DevicesFolderTest, NamesLeadingIntoDevAreDevices)
{
    ExpectReadings({
        {"//dev/" + missing, "device //dev/" + missing + ", refused 2 (lands in /dev)"},
        {"/dev/" + missing, "device /dev/" + missing + ", refused 2 (lands in /dev)"},
        {"/dev/./" + missing, "device /dev/./" + missing + ", refused 2 (lands in /dev)"},
        {dir / "lnk/" + missing, "device " + dir / "lnk/" + missing + ", refused 2 (lands in /dev)"},
        {dir / "lnk/null", "device " + dir / "lnk/null"},
        {dir / "nulo", "device " + dir / "nulo"},
        {dir / "ausente", "device " + dir / "ausente" + ", refused 2 (lands in /dev)"},
        {dir / "lnk/../tmp/x", "file " + dir / "lnk/../tmp/x"},
        // Its folder is not there: the open says so (3), as for any name.
        {"/dev/" + missing + "/lp0", "device /dev/" + missing + "/lp0"},
        {dir / "dev/x", "file " + dir / "dev/x"},
    });
}

// Where a name is: its full path, and where a link leads when it is one, or
// when a link on the way takes it into /dev.
TEST_F(DevicesFolderTest, PathAndWhereALinkLeads)
{
    const struct {
        std::string typed;
        std::string path;
        std::string leadsTo;
    } cases[] = {
        {"//dev/" + missing, "/dev/" + missing, ""},
        {"/dev/../dev/null", "/dev/null", ""},
        {dir / "lnk/" + missing, dir / "lnk/" + missing, "/dev/" + missing},
        {dir / "lnk/null", dir / "lnk/null", "/dev/null"},
        {dir / "nulo", dir / "nulo", "/dev/null"},
        {dir / "ausente", dir / "ausente", "/dev/rq4700-ausente"},
        {dir / "falta/../falta/recibo.bin", dir / "falta/recibo.bin", ""},
        {dir / "recibo.bin", dir / "recibo.bin", ""},
    };
    for (const auto& c : cases) {
        const PortAddress address = ReadPortName(c.typed);
        EXPECT_EQ(address.path, c.path) << c.typed;
        EXPECT_EQ(address.leadsTo, c.leadsTo) << c.typed;
        EXPECT_FALSE(address.Mapped()) << c.typed;
    }
}

TEST_F(DevicesFolderTest, RelativeNamesAreInTheWorkingFolder)
{
    const std::string answer = AnswerFromChild([&] {
        if (chdir(dir.Path().c_str()) != 0)
            return std::string("no folder");
        const PortAddress file = ReadPortName("./x/../recibo.bin");
        const PortAddress device = ReadPortName("lnk/" + missing);
        return file.path + " | " + device.path + " " + device.leadsTo + " " + Said(device);
    });
    EXPECT_EQ(answer, dir / "recibo.bin" + " | " + dir / "lnk/" + missing + " /dev/" + missing + " device lnk/" +
                          missing + ", refused 2 (lands in /dev)");
}

#endif

}  // namespace
}  // namespace rq::test
