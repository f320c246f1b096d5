// Which names are Windows' port names: the rule both systems'
// files build on (COM1-COM9 to /dev/ttyS* here, COM10 and above prefixed on
// Windows). Only the names are looked at; nothing is opened.

#include <gtest/gtest.h>

#include "device_names.h"

namespace {

using rq::os::ParsePortDeviceName;
using rq::os::PortDeviceName;

TEST(PortDeviceName, IsComOrLptAndANumberWithNothingElse)
{
    const struct {
        const char* name;
        PortDeviceName::Kind kind;
        unsigned long number;
    } cases[] = {
        {"COM1", PortDeviceName::Serial, 1},     {"com9", PortDeviceName::Serial, 9},
        {"CoM4", PortDeviceName::Serial, 4},     {"LPT1", PortDeviceName::Parallel, 1},
        {"lpt9", PortDeviceName::Parallel, 9},   {"COM10", PortDeviceName::Serial, 10},
        {"lpt12", PortDeviceName::Parallel, 12}, {"COM0", PortDeviceName::Serial, 0},
        {"COM255", PortDeviceName::Serial, 255},
        {"COM", PortDeviceName::None, 0},        {"COM01", PortDeviceName::None, 0},
        {"COM010", PortDeviceName::None, 0},     {"COM1 ", PortDeviceName::None, 0},
        {" COM1", PortDeviceName::None, 0},      {"COM1.txt", PortDeviceName::None, 0},
        {"COMX", PortDeviceName::None, 0},       {"COM 12", PortDeviceName::None, 0},
        {"xLPT1", PortDeviceName::None, 0},      {"LPT1x", PortDeviceName::None, 0},
        {"CO", PortDeviceName::None, 0},         {"", PortDeviceName::None, 0},
        {"/dev/ttyS0", PortDeviceName::None, 0}, {"AUX1", PortDeviceName::None, 0},
    };
    for (const auto& c : cases) {
        const PortDeviceName device = ParsePortDeviceName(c.name);
        EXPECT_EQ(device.kind, c.kind) << '"' << c.name << '"';
        EXPECT_EQ(device.number, c.number) << '"' << c.name << '"';
    }
    EXPECT_GE(ParsePortDeviceName("COM99999999999999999999999").number, 10u) << "a huge number stays huge";
}

}  // namespace
