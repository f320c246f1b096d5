// The receipt on the targets only POSIX systems have here: /dev/full,
// pseudo-terminals, and a file size limit in a forked child.

#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "in_out_error_check.h"
#include "port/in_out_error.h"
#include "printer/test_receipt.h"
#include "receipt_cases.h"
#include "targets.h"
#include "tool_commands.h"

namespace {

using namespace std::string_literals;
using rq::test::CountingClock;
using rq::test::DateLine;
using rq::test::FixedClock;
using rq::test::FromHex;
using rq::test::Hex;
using rq::test::RaisesInOutError;
using rq::test::ToolCommandNamed;
using rq::test::wholeReceipt;
using TestReceiptTest = rq::test::ReceiptTest;

TEST_F(TestReceiptTest, ReceiptFailingAtItsFirstStatementUsesUpItsNumber)
{
    int clockReadings = 0;
    const rq::ReceiptClock countingClock = CountingClock(clockReadings);
    EXPECT_TRUE(RaisesInOutError([&] { rq::PrintTestReceipt("/dev/full", countingClock); }, 101, "Disk full"));
    EXPECT_EQ(clockReadings, 0) << "the receipt went on past its first statement";
    const int probe = open("/dev/full", O_WRONLY);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << "the port was not closed";
    close(probe);

    const std::string path = dir / "port.bin";
    rq::PrintTestReceipt(path, FixedClock());
    EXPECT_EQ(DateLine(rq::test::ReadFile(path)), "Data:22/12/2026 Hora:14:05:09   COO:425674\r\n");
}

TEST_F(TestReceiptTest, TerminalGetsTheReceiptStatementByStatement)
{
    rq::test::PseudoTerminal terminal;
    rq::test::ExpectReceiptStatementByStatement(terminal.DeviceName(), terminal);
}

TEST_F(TestReceiptTest, CutShortReceiptSendsNeitherDrawerPulseNorCut)
{
    // A file that may not grow any more once the clock is read: whatever the
    // receipt went on sending after the statement that failed would be tried
    // at Close, and fail there too.
    const std::string path = dir / "port.bin";
    const int status = rq::test::RunInChild([&] {
        off_t sizeWhenLimited = -1;
        const rq::ReceiptClock limitingClock{
            [&] {
                struct stat info{};
                stat(path.c_str(), &info);
                sizeWhenLimited = info.st_size;
                const rlimit noGrowth{static_cast<rlim_t>(info.st_size), RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &noGrowth);
                return "14:05:09"s;
            },
            [] { return "22/12/2026"s; }};
        const int descriptors = rq::test::OpenDescriptorCount();
        try {
            rq::PrintTestReceipt(path, limitingClock);
        } catch (const rq::EInOutError& error) {
            if (rq::test::OpenDescriptorCount() != descriptors)
                return 4;
            return sizeWhenLimited == 256 ? error.ErrorCode() : 5;
        }
        return 0;
    });
    // 223 is the file-too-large code; 4 a descriptor left open; 5 a file that
    // did not hold two 128-byte pieces when the clock was read.
    ASSERT_EQ(status, 223);
    // The third piece, due in statement 16, fails, and so does what was left
    // for the Close.
    const std::string received = rq::test::ReadFile(path);
    EXPECT_EQ(Hex(received), Hex(wholeReceipt.substr(0, 256)));
    const std::string drawerPulse = FromHex(ToolCommandNamed("DrawerPulse").Hex());
    const std::string cut = FromHex(ToolCommandNamed("Cut").statements.back());
    EXPECT_EQ(received.find(drawerPulse), std::string::npos) << "the drawer pulse went out";
    EXPECT_EQ(received.find(cut), std::string::npos) << "the cut went out";
}

}  // namespace
