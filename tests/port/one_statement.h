#pragma once

#include <string>

#include "port/in_out_error.h"
#include "port/port_channel.h"

namespace rq::test {

// Opens name, sends one statement (ESC BEL) and closes, as an action does;
// returns the first error code raised, or 0.
inline int SendOneStatement(const std::string& name)
{
    PortChannel channel;
    try {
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
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

}  // namespace rq::test
