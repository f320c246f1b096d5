// The real lookup of the ports present, under Wine: the devices of the Ports
// class set up for the test as drivers set them up, the table of serial
// devices, and Wine's own serial ports.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port_help/present_ports.h"
#include "system_ports.h"

namespace rq::test {
namespace {

TEST(PresentPortsWin32, AreThePortsClassAndTheSerialDevicesInNameOrder)
{
    std::vector<std::string> before;
    for (const PresentPort& port : PresentPorts())
        before.push_back(SuggestionLine(port));
    {
        const FakePortDevices devices;
        std::vector<std::string> lines;
        for (const PresentPort& port : PresentPorts()) {
            lines.push_back(SuggestionLine(port));
            EXPECT_TRUE(port.access.writable) << port.name << ": Windows tells nothing of the right to write";
        }
        EXPECT_EQ(lines, devices.ExpectedLines());
    }
    std::vector<std::string> after;
    for (const PresentPort& port : PresentPorts())
        after.push_back(SuggestionLine(port));
    EXPECT_EQ(after, before) << "a device that is gone is gone from the list";
}

// Wine sets up no devices of its own: the ports it maps are found in the
// table of serial devices alone; the print queues follow them.
TEST(PresentPortsWin32, WinesOwnSerialPortsAreListed)
{
    std::vector<std::string> expected;
    for (const SystemPort& port : MappedPorts()) {
        if (port.name.rfind("COM", 0) == 0)
            expected.push_back(port.name + " - porta serial (" + port.device + ")");
    }
    expected.insert(expected.end(), PrintServiceLines().begin(), PrintServiceLines().end());
    std::vector<std::string> lines;
    for (const PresentPort& port : PresentPorts())
        lines.push_back(SuggestionLine(port));
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace rq::test
