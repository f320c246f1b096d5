// The real lookup of the ports present, run under umockdev-run with the
// devices of tests/support/fixtures/ports.umockdev (CTest starts it so):
// udev, /sys and the device nodes are umockdev's, the machine's own ports
// are out of sight, and nothing is opened.

#include <cstdlib>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mocked_ports.h"
#include "port_help/present_ports.h"
#include "targets.h"

namespace rq {
namespace {

std::vector<std::string> Lines(const std::vector<PresentPort>& ports)
{
    std::vector<std::string> lines;
    for (const PresentPort& port : ports)
        lines.push_back(SuggestionLine(port));
    return lines;
}

class PresentPortsLinux : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("UMOCKDEV_DIR");
        ASSERT_NE(root, nullptr) << "run this program under umockdev-run with ports.umockdev";
        testbed = root;
    }

    std::string testbed;
};

// Those with hardware behind them (mocked_ports.h).
TEST_F(PresentPortsLinux, ListsThePortsWithHardwareBehindThem)
{
    std::vector<std::string> expected;
    for (const rq::test::MockedPort& port : rq::test::mockedPorts)
        expected.push_back(std::string(port.name) + " - " + port.description);
    EXPECT_EQ(Lines(PresentPorts()), expected);
}

// The printer's node as udev's rules leave it, group lp, mode 0660: an
// ordinary user outside lp is told which group to join. The terminals'
// nodes lead to umockdev's own pseudo-terminals, root's alone.
TEST_F(PresentPortsLinux, PortsTheUserMayNotWriteHaveANote)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    const group* lp = getgrnam("lp");
    ASSERT_NE(lp, nullptr) << "no group lp on this system";
    const std::string printer = testbed + "/dev/usb/lp0";
    ASSERT_EQ(chown(printer.c_str(), 0, lp->gr_gid), 0);
    ASSERT_EQ(chmod(printer.c_str(), 0660), 0);
    ASSERT_EQ(chmod(testbed.c_str(), 0755), 0) << "nobody must see the testbed";

    const std::string lines = rq::test::AnswerFromChild([] {
        if (!rq::test::BecomeNobody())
            return std::string("cannot become nobody");
        std::string text;
        for (const std::string& line : Lines(PresentPorts()))
            text += line + "\n";
        return text;
    });
    EXPECT_EQ(lines,
              "/dev/rfcomm0 - porta serial Bluetooth (00:11:22:33:44:55, canal 1) - sem permissão de escrita\n"
              "/dev/ttyACM0 - Uno (CDC ACM) (Arduino SA) - sem permissão de escrita\n"
              "/dev/ttyUSB0 - FT232R USB UART (FTDI) - sem permissão de escrita\n"
              "/dev/ttyUSB10 - adaptador USB 067b:2303 - sem permissão de escrita\n"
              "/dev/usb/lp0 - impressora USB (Torvi RQ-4700) - sem permissão de escrita (grupo lp)\n"
              "COM1 - /dev/ttyS0, porta serial da placa-mãe - sem permissão de escrita\n"
              "LPT1 - /dev/lp0, porta paralela - sem permissão de escrita\n");
}

}  // namespace
}  // namespace rq
