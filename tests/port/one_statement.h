#pragma once

// An action's use of the channel in its smallest form: open, one statement,
// close, each followed by its check, the channel closed on every path.

#include <string>

#include "port/in_out_error.h"
#include "port/port_channel.h"
#include "port/port_failure.h"

namespace rq::test {

// Opens name, sends one statement (ESC BEL unless bytes says otherwise) and
// closes, as an action does; raises the first error, as an action does.
inline void SendStatement(const std::string& name, const std::string& bytes = "\x1B\x07")
{
    PortChannel channel;
    channel.Open(name);
    Check();
    try {
        channel.WriteText(bytes);
        channel.EndStatement();
        Check();
    } catch (...) {
        channel.Close();
        Check();
        throw;
    }
    channel.Close();
    Check();
}

// The same, answering the code of the first error raised, or 0.
inline int SendOneStatement(const std::string& name, const std::string& bytes = "\x1B\x07")
{
    try {
        SendStatement(name, bytes);
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

// The same, answering the facts of the first error raised: its code alone for
// a bare code, code 0 when nothing failed.
inline PortFailure FailureOfOneStatement(const std::string& name, const std::string& bytes = "\x1B\x07")
{
    try {
        SendStatement(name, bytes);
    } catch (const EInOutError& error) {
        return error.Failure() ? *error.Failure() : PortFailure{error.ErrorCode(), {}, {}, {}};
    }
    return {};
}

}  // namespace rq::test
