// The commands on COM1, led by Wine to the test's pseudo-terminal.

#include <string>

#include <gtest/gtest.h>

#include "command_cases.h"
#include "targets.h"
#include "wine_test_port.h"

namespace {

using rq::test::Command;
using rq::test::commands;
using rq::test::Hex;
using rq::test::SerialPortTest;

class SerialCommandTest : public SerialPortTest, public ::testing::WithParamInterface<Command> {};

TEST_P(SerialCommandTest, Com1GetsExactlyTheByteStream)
{
    GetParam().action("COM1");
    EXPECT_EQ(Hex(port.Take()), GetParam().bytes);
    GetParam().action("COM1");
    EXPECT_EQ(Hex(port.Take()), GetParam().bytes) << "the second click";
}

INSTANTIATE_TEST_SUITE_P(Commands, SerialCommandTest, ::testing::ValuesIn(commands),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(SerialPortTest, StatementsBeforeAFailureHaveGoneOut)
{
    rq::test::ExpectActionStopsAtTheFirstFailingStatement("COM1", port);
}

}  // namespace
