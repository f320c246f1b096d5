#pragma once

// What the receipt cases of every target share: the first receipt with a
// fixed clock, and the cases of character devices (as in
// tests/port/channel_cases.h).

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel_test.h"
#include "first_receipt.h"
#include "printer/test_receipt.h"
#include "targets.h"

namespace rq::test {

using namespace std::string_literals;

// The receipt table for the first receipt of a run with the fixed clock below.
inline const std::vector<std::string> firstReceipt = FirstReceipt("22/12/2026", "14:05:09");

// Its statements first + 1 to last, as one stream.
inline std::string Statements(std::size_t first, std::size_t last) { return Joined(firstReceipt, first, last); }

inline const std::string wholeReceipt = Statements(0, firstReceipt.size());

inline ReceiptClock FixedClock()
{
    return {[] { return "14:05:09"s; }, [] { return "22/12/2026"s; }};
}

// The fixed clock, counting how often it is read.
inline ReceiptClock CountingClock(int& readings)
{
    return {[&readings] { ++readings; return "14:05:09"s; }, [&readings] { ++readings; return "22/12/2026"s; }};
}

// Statement 14 of a receipt that otherwise is the first receipt's.
inline std::string DateLine(const std::string& receipt)
{
    const std::size_t start = Statements(0, statement14).size();
    const std::size_t end = receipt.find("\r\n", start);
    return end == std::string::npos ? receipt.substr(start) : receipt.substr(start, end + 2 - start);
}

// The fixture of the receipt cases: a program that has printed no receipt.
class ReceiptTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ReceiptCooSequence().seed = 0;
        ChannelTest::SetUp();
    }
};

// The clock is read while statement 14 is being put together: by then
// statements 1 to 13 must have reached the device, and nothing more.
template <typename Terminal>
void ExpectReceiptStatementByStatement(const std::string& name, Terminal& terminal)
{
    std::vector<std::string> arrived;
    const ReceiptClock watchingClock{[&] { arrived.push_back(terminal.Take()); return "14:05:09"s; },
                                     [&] { arrived.push_back(terminal.Take()); return "22/12/2026"s; }};
    PrintTestReceipt(name, watchingClock);
    arrived.push_back(terminal.Take());
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(Hex(arrived[0]), Hex(Statements(0, statement14))) << "when the time was read";
    EXPECT_EQ(Hex(arrived[1]), "") << "when the date was read";
    EXPECT_EQ(Hex(arrived[2]), Hex(Statements(statement14, firstReceipt.size()))) << "after the receipt";
}

}  // namespace rq::test
