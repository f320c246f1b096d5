#include <string>

#include <gtest/gtest.h>

#include "channel_test.h"
#include "command_cases.h"
#include "in_out_error_check.h"
#include "port/in_out_error.h"
#include "printer/port_action.h"
#include "targets.h"

namespace {

using rq::test::Command;
using rq::test::commands;
using rq::test::Hex;
using rq::test::RaisesInOutError;

class CommandTest : public rq::test::ChannelTestWithParam<Command> {};

TEST_P(CommandTest, FileHoldsExactlyTheByteStream)
{
    const std::string path = dir / "port.bin";
    rq::test::WriteFile(path, "left over from before");
    GetParam().action(path);
    EXPECT_EQ(Hex(rq::test::ReadFile(path)), GetParam().bytes);
    EXPECT_EQ(rq::CurrentPortName(), path);
    EXPECT_EQ(rq::LastActionByteCount(), rq::test::ReadFile(path).size());
}

TEST_P(CommandTest, FailedOpenSendsNothingAndKeepsTheName)
{
    GetParam().action(dir / "port.bin");
    ASSERT_NE(rq::LastActionByteCount(), 0u);
    const std::string name = dir / "missing-folder/port";
    EXPECT_TRUE(RaisesInOutError([&] { GetParam().action(name); }, 3, "Invalid filename"));
    EXPECT_EQ(rq::CurrentPortName(), name);
    EXPECT_EQ(rq::LastActionByteCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest, ::testing::ValuesIn(commands),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
