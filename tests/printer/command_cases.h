#pragma once

// The five single commands as the printer's cases take them, named by the
// function that sends each, and the cases that read the same on every
// character device the tests can watch (see tests/port/channel_cases.h).

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "in_out_error_check.h"
#include "port/in_out_error.h"
#include "printer/port_action.h"
#include "targets.h"
#include "tool_commands.h"

namespace rq::test {

struct Command {
    std::string name;
    void (*action)(const std::string&);
    std::string bytes;  // in hex, from the tool's command table
};

inline void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

inline const std::vector<Command> commands = [] {
    std::vector<Command> cases;
    for (const ToolCommand& command : toolCommands)
        cases.push_back({std::string("Send") + command.name, command.send, command.Hex()});
    return cases;
}();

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
