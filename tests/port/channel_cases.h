#pragma once

// Cases that read the same on every character device the tests can watch: a
// pseudo-terminal on POSIX, COM1 under Wine. Terminal::Take() answers what
// reached the device since the last Take, whatever the timing.

#include <string>

#include <gtest/gtest.h>

#include "port/port_channel.h"
#include "targets.h"

namespace rq::test {

template <typename Terminal>
void ExpectEachStatementAtItsEnd(const std::string& name, Terminal& terminal)
{
    PortChannel channel;
    channel.Open(name);
    Check();
    EXPECT_TRUE(channel.FlushesAtStatementEnd());

    channel.WriteByte(0x0A);
    channel.WriteText("x\n");
    EXPECT_EQ(Hex(terminal.Take()), "") << "bytes went out before the statement ended";
    channel.EndLine();
    Check();
    EXPECT_EQ(Hex(terminal.Take()), "0A 78 0A 0D 0A");

    channel.WriteText("\x1D\x56");
    channel.WriteByte(0x00);
    EXPECT_EQ(Hex(terminal.Take()), "");
    channel.EndStatement();
    Check();
    EXPECT_EQ(Hex(terminal.Take()), "1D 56 00");

    channel.Close();
    Check();
}

template <typename Terminal>
void ExpectLongStatementInBufferPieces(const std::string& name, Terminal& terminal)
{
    PortChannel channel;
    channel.Open(name);
    channel.WriteText(std::string(130, 'z'));
    EXPECT_EQ(terminal.Take(), std::string(128, 'z'));
    channel.EndStatement();
    EXPECT_EQ(terminal.Take(), "zz");
    channel.Close();
    Check();
}

}  // namespace rq::test
