// The status bytes read by their standard layout, one table per request:
// each bit that carries news set alone on the fixed pattern (bits 1 and 4
// set, 0 and 7 clear: 12), then all at once.

#include <gtest/gtest.h>

#include "printer/status.h"

namespace {

TEST(StatusAnswer, OnlyTheFixedPatternIsAnAnswer)
{
    for (unsigned char byte : {0x12, 0x16, 0x1A, 0x32, 0x52, 0x7E})
        EXPECT_TRUE(rq::IsStatusAnswer(byte)) << int{byte};
    // Bit 0, bit 7, bit 1 or bit 4 out of place; what a line at another
    // speed or an echo of the request gives.
    for (unsigned char byte : {0x00, 0x13, 0x92, 0x10, 0x02, 0x04, 0x41, 0xFF})
        EXPECT_FALSE(rq::IsStatusAnswer(byte)) << int{byte};
}

TEST(StatusAnswer, PrinterStatus)
{
    const struct {
        unsigned char byte;
        bool drawerPinHigh, offLine, waitingForOnLine, feedButtonPressed;
    } cases[] = {
        {0x12, false, false, false, false}, {0x16, true, false, false, false}, {0x1A, false, true, false, false},
        {0x32, false, false, true, false},  {0x52, false, false, false, true}, {0x7E, true, true, true, true},
    };
    for (const auto& c : cases) {
        const rq::PrinterStatus status = rq::ReadPrinterStatus(c.byte);
        EXPECT_EQ(status.drawerPinHigh, c.drawerPinHigh) << int{c.byte};
        EXPECT_EQ(status.offLine, c.offLine) << int{c.byte};
        EXPECT_EQ(status.waitingForOnLine, c.waitingForOnLine) << int{c.byte};
        EXPECT_EQ(status.feedButtonPressed, c.feedButtonPressed) << int{c.byte};
    }
}

TEST(StatusAnswer, OffLineCause)
{
    const struct {
        unsigned char byte;
        bool coverOpen, feedingByButton, stoppedForPaperEnd, error;
    } cases[] = {
        {0x12, false, false, false, false}, {0x16, true, false, false, false}, {0x1A, false, true, false, false},
        {0x32, false, false, true, false},  {0x52, false, false, false, true}, {0x7E, true, true, true, true},
    };
    for (const auto& c : cases) {
        const rq::OffLineCause cause = rq::ReadOffLineCause(c.byte);
        EXPECT_EQ(cause.coverOpen, c.coverOpen) << int{c.byte};
        EXPECT_EQ(cause.feedingByButton, c.feedingByButton) << int{c.byte};
        EXPECT_EQ(cause.stoppedForPaperEnd, c.stoppedForPaperEnd) << int{c.byte};
        EXPECT_EQ(cause.error, c.error) << int{c.byte};
    }
}

// Bit 2 tells nothing here.
TEST(StatusAnswer, ErrorCause)
{
    const struct {
        unsigned char byte;
        bool cutter, unrecoverable, autoRecoverable;
    } cases[] = {
        {0x12, false, false, false}, {0x16, false, false, false}, {0x1A, true, false, false},
        {0x32, false, true, false},  {0x52, false, false, true},  {0x7E, true, true, true},
    };
    for (const auto& c : cases) {
        const rq::ErrorCause cause = rq::ReadErrorCause(c.byte);
        EXPECT_EQ(cause.cutter, c.cutter) << int{c.byte};
        EXPECT_EQ(cause.unrecoverable, c.unrecoverable) << int{c.byte};
        EXPECT_EQ(cause.autoRecoverable, c.autoRecoverable) << int{c.byte};
    }
}

// Two bits for each sensor; printers set both, either is taken.
TEST(StatusAnswer, PaperSensor)
{
    const struct {
        unsigned char byte;
        bool nearEnd, end;
    } cases[] = {
        {0x12, false, false}, {0x1E, true, false}, {0x16, true, false}, {0x1A, true, false},
        {0x72, false, true},  {0x32, false, true}, {0x52, false, true}, {0x7E, true, true},
    };
    for (const auto& c : cases) {
        const rq::PaperSensor paper = rq::ReadPaperSensor(c.byte);
        EXPECT_EQ(paper.nearEnd, c.nearEnd) << int{c.byte};
        EXPECT_EQ(paper.end, c.end) << int{c.byte};
    }
}

}  // namespace
