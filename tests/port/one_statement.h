#pragma once

#include <string>

#include "port/in_out_error.h"
#include "port/port_channel.h"

namespace rq::test {

// Opens name, sends one statement (ESC BEL) and closes, as an action does;
// raises the first error, as an action does.
inline void SendStatement(const std::string& name)
{
    PortChannel channel;
    channel.Open(name);
    Check();
    try {
        channel.WriteText("\x1B\x07");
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
inline int SendOneStatement(const std::string& name)
{
    try {
        SendStatement(name);
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

}  // namespace rq::test
