#pragma once

// An action's use of the channel in its smallest form: open, one statement,
// close, each followed by its check, the channel closed on every path.

#include <string>

#include "port/in_out_error.h"
#include "port/port_channel.h"

namespace rq::test {

// The first error code raised, or 0 when the bytes went out and the channel
// closed cleanly.
inline int CodeOfOneStatement(const std::string& name, const std::string& bytes = "\x1B\x07")
{
    PortChannel channel;
    try {
        channel.Open(name);
        Check();
        try {
            channel.WriteText(bytes);
            channel.EndStatement();
            Check();
        } catch (...) {
            channel.Close();
            PendingError() = 0;  // the statement's code is the first one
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
