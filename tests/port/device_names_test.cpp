// Which names are Windows' port names, and which are under its namespace of
// devices: the rules both systems' files build on (COM1-COM9 to /dev/ttyS*
// here, COM10 and above prefixed on Windows, devices opened as such there).
// Only the names are looked at; nothing is opened.

#include <gtest/gtest.h>

#include "device_names.h"

namespace {

using rq::os::NamesDeviceNamespace;
using rq::os::ParsePortDeviceName;
using rq::os::PortDeviceName;

TEST(PortDeviceName, IsComOrLptAndANumberWithNothingElseButAColon)
{
    const struct {
        const char* name;
        PortDeviceName::Kind kind;
        unsigned long number;
        bool colon;
    } cases[] = {
        {"COM1", PortDeviceName::Serial, 1, false},     {"com9", PortDeviceName::Serial, 9, false},
        {"CoM4", PortDeviceName::Serial, 4, false},     {"LPT1", PortDeviceName::Parallel, 1, false},
        {"lpt9", PortDeviceName::Parallel, 9, false},   {"COM10", PortDeviceName::Serial, 10, false},
        {"lpt12", PortDeviceName::Parallel, 12, false}, {"COM0", PortDeviceName::Serial, 0, false},
        {"COM255", PortDeviceName::Serial, 255, false},
        {"COM1:", PortDeviceName::Serial, 1, true},     {"lpt9:", PortDeviceName::Parallel, 9, true},
        {"COM12:", PortDeviceName::Serial, 12, true},   {"LpT10:", PortDeviceName::Parallel, 10, true},
        {"COM0:", PortDeviceName::Serial, 0, true},
        {"COM", PortDeviceName::None, 0, false},        {"COM:", PortDeviceName::None, 0, false},
        {"COM01", PortDeviceName::None, 0, false},      {"COM01:", PortDeviceName::None, 0, false},
        {"COM010", PortDeviceName::None, 0, false},     {"COM1 ", PortDeviceName::None, 0, false},
        {"COM1::", PortDeviceName::None, 0, false},     {"COM1:x", PortDeviceName::None, 0, false},
        {"COM1 :", PortDeviceName::None, 0, false},     {"COM:1", PortDeviceName::None, 0, false},
        {":COM1", PortDeviceName::None, 0, false},
        {" COM1", PortDeviceName::None, 0, false},      {"COM1.txt", PortDeviceName::None, 0, false},
        {"COMX", PortDeviceName::None, 0, false},       {"COM 12", PortDeviceName::None, 0, false},
        {"xLPT1", PortDeviceName::None, 0, false},      {"LPT1x", PortDeviceName::None, 0, false},
        {"CO", PortDeviceName::None, 0, false},         {"", PortDeviceName::None, 0, false},
        {"/dev/ttyS0", PortDeviceName::None, 0, false}, {"AUX1", PortDeviceName::None, 0, false},
        // Digits beyond ASCII, in UTF-8: full-width one, superscript one,
        // Arabic-Indic one, and a full-width one after a real digit.
        {"COM\xEF\xBC\x91", PortDeviceName::None, 0, false}, {"COM\xC2\xB9", PortDeviceName::None, 0, false},
        {"LPT\xD9\xA1", PortDeviceName::None, 0, false},     {"COM1\xEF\xBC\x92", PortDeviceName::None, 0, false},
        {"\xEF\xBC\xA3OM1", PortDeviceName::None, 0, false},  // a full-width C
    };
    for (const auto& c : cases) {
        const PortDeviceName device = ParsePortDeviceName(c.name);
        EXPECT_EQ(device.kind, c.kind) << '"' << c.name << '"';
        EXPECT_EQ(device.number, c.number) << '"' << c.name << '"';
        EXPECT_EQ(device.colon, c.colon) << '"' << c.name << '"';
    }
    EXPECT_GE(ParsePortDeviceName("COM99999999999999999999999").number, 10u) << "a huge number stays huge";
}

TEST(DeviceNamespace, IsWhatFollowsTwoSlashesADotAndASlash)
{
    const struct {
        const char* name;
        bool device;
    } cases[] = {
        {"\\\\.\\COM12", true}, {"\\\\.\\pipe\\p", true}, {"//./COM1", true},
        {"\\/.\\x", true},      {"/\\./x", true},
        {"\\\\.\\", false},     {"\\\\?\\C:\\x", false}, {"\\\\server\\share", false},
        {"\\\\..\\x", false},   {"\\.\\x", false},        {".\\x", false},
        {"COM12", false},       {"", false},              {"\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesDeviceNamespace(c.name), c.device) << '"' << c.name << '"';
}

}  // namespace
