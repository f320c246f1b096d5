#pragma once

#include <string>

#include "port/in_out_error.h"
#include "printer/commands.h"

namespace rq::test {

// Sends the beep to name as the button does: the code of the error raised,
// or 0 when the two bytes went out.
inline int BeepResult(const std::string& name)
{
    try {
        SendBeep(name);
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

}  // namespace rq::test
