#pragma once

// The failing action of the detail's tests on real targets: a beep, or
// another action, and what the error box would say of its failure.

#include <string>

#include "port/in_out_error.h"
#include "port_help/port_diagnosis.h"
#include "printer/commands.h"

namespace rq::test {

// "code: detail" after action (a beep unless told) to name failed, as the
// window's box would have it beneath its first line, with lookup for the
// ports present.
inline std::string BeepFailure(const std::string& name, const PortLookup& lookup,
                               void (*action)(const std::string&) = SendBeep)
{
    try {
        action(name);
        return "no failure";
    } catch (const EInOutError& error) {
        return std::to_string(error.ErrorCode()) + ": " + PortDiagnosis(error, lookup);
    }
}

}  // namespace rq::test
