#pragma once

// The five single commands with their byte streams, written out by hand from
// the command table, and the cases that read the same on every character
// device the tests can watch (see tests/port/channel_cases.h).

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "in_out_error_check.h"
#include "port/in_out_error.h"
#include "printer/commands.h"
#include "printer/port_action.h"
#include "targets.h"

namespace rq::test {

struct Command {
    const char* name;
    void (*action)(const std::string&);
    const char* bytes;  // from the command table, by hand
};

inline void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

inline const Command commands[] = {
    {"SendBeep", rq::SendBeep, "1B 07"},
    {"SendFeed", rq::SendFeed, "0A"},
    {"SendCut", rq::SendCut, "0A 0D 0A 0A 0D 0A 0A 0D 0A 1D 56 00"},
    {"SendDrawerPulse", rq::SendDrawerPulse, "1B 70 00 96 FF"},
    {"SendSelfTest", rq::SendSelfTest, "1F 74"},
};

// What went out before a failing statement stays out; the rest is never sent.
template <typename Terminal>
void ExpectActionStopsAtTheFirstFailingStatement(const std::string& name, Terminal& terminal)
{
    int statements = 0;
    EXPECT_TRUE(RaisesInOutError(
        [&] {
            RunPortAction(name, [&](PortChannel& channel) {
                channel.WriteByte(0x0A);
                channel.EndLine();
                Check();
                ++statements;
                PendingError() = 1117;
                Check();
                ++statements;
            });
        },
        1117, "I/O error 1117"));
    EXPECT_EQ(statements, 1);
    EXPECT_EQ(Hex(terminal.Take()), "0A 0D 0A");
}

}  // namespace rq::test
