#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "in_out_error_check.h"
#include "port/in_out_error.h"
#include "printer/port_action.h"
#include "printer/test_receipt.h"
#include "receipt_cases.h"
#include "targets.h"

namespace {

using namespace std::string_literals;
using rq::test::CountingClock;
using rq::test::DateLine;
using rq::test::firstReceipt;
using rq::test::FixedClock;
using rq::test::Hex;
using rq::test::RaisesInOutError;
using rq::test::wholeReceipt;
using TestReceiptTest = rq::test::ReceiptTest;

TEST_F(TestReceiptTest, FileHoldsTheWholeFirstReceipt)
{
    for (std::size_t index : {12u, 13u, 14u, 15u, 16u})
        ASSERT_EQ(firstReceipt[index].size(), 44u) << "statement " << index + 1 << " as written here";
    const std::string path = dir / "port.bin";
    rq::PrintTestReceipt(path, FixedClock());
    const std::string received = rq::test::ReadFile(path);
    EXPECT_EQ(received.size(), 501u);
    EXPECT_EQ(rq::LastActionByteCount(), 501u);
    EXPECT_EQ(Hex(received), Hex(wholeReceipt));
    EXPECT_EQ(DateLine(received), "Data:22/12/2026 Hora:14:05:09   COO:272921\r\n");
}

TEST_F(TestReceiptTest, CooSeriesOfTheFirstSixReceipts)
{
    const std::string coos[] = {"272921", "425674", "59725", "327926", "162626", "279030"};
    const std::string path = dir / "port.bin";
    for (const std::string& coo : coos) {
        rq::PrintTestReceipt(path, FixedClock());
        const std::string received = rq::test::ReadFile(path);
        EXPECT_EQ(DateLine(received), "Data:22/12/2026 Hora:14:05:09   COO:" + coo + "\r\n");
        EXPECT_EQ(received.size(), 477u + 10u + 8u + coo.size()) << "COO " << coo;
    }
}

TEST(CooSequenceTest, DrawTakesTheUpperHalfOfTheProduct)
{
    struct Case {
        std::uint32_t seedBefore;
        std::uint32_t range;
        std::uint32_t result;
        std::uint32_t seedAfter;
    };
    const Case cases[] = {
        {0u, 999999u, 0u, 1u},
        {0u, 4294967295u, 0u, 1u},
        {1u, 4294967295u, 134775813u, 134775814u},
        {134775814u, 1u, 0u, 3698175007u},
        {123456789u, 10u, 5u, 2335298922u},
        {4294967295u, 999999u, 968619u, 4160191484u},  // the seed wraps
    };
    for (const Case& c : cases) {
        rq::CooSequence sequence;
        sequence.seed = c.seedBefore;
        EXPECT_EQ(sequence.Draw(c.range), c.result) << "seed " << c.seedBefore << ", range " << c.range;
        EXPECT_EQ(sequence.seed, c.seedAfter) << "seed " << c.seedBefore;
    }
}

TEST_F(TestReceiptTest, FailedOpenUsesUpNoNumber)
{
    int clockReadings = 0;
    const rq::ReceiptClock countingClock = CountingClock(clockReadings);
    const std::string missing = dir / "missing-folder/port";
    EXPECT_TRUE(RaisesInOutError([&] { rq::PrintTestReceipt(missing, countingClock); }, 3, "Invalid filename"));
    EXPECT_EQ(rq::ReceiptCooSequence().seed, 0u);
    EXPECT_EQ(clockReadings, 0);
    EXPECT_EQ(rq::CurrentPortName(), missing);

    const std::string path = dir / "port.bin";
    rq::PrintTestReceipt(path, FixedClock());
    EXPECT_EQ(DateLine(rq::test::ReadFile(path)), "Data:22/12/2026 Hora:14:05:09   COO:272921\r\n");
}

TEST(IndentedLineTest, FillsToTheWidthOfThePaperAndCutsNothing)
{
    struct Case {
        std::size_t indent;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {14, "www.torvi.example", "              www.torvi.example           "},
        {16, "(11) 0000-4700", "                (11) 0000-4700            "},
        {14, "", "                                          "},
        {14, "exactly-twenty-eight-letters", "              exactly-twenty-eight-letters"},
        {16, "twenty-seven-letters-is-one", "                twenty-seven-letters-is-one"},
        {14, "www.a-much-longer-web-address.example", "              www.a-much-longer-web-address.example"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rq::IndentedLine(c.indent, c.text), c.line) << '"' << c.text << '"';
}

}  // namespace
