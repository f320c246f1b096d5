#pragma once

#include <functional>
#include <string>

#include "arguments.h"
#include "console.h"

namespace rq::cli {

// What estado found: whether the printer, as it answered, can print.
enum class Readiness { CanPrint, CannotPrint };

// Writes one line, given without its line end, to a stream.
using Say = std::function<void(Stream stream, const std::string& line)>;

// estado: asks the printer on arguments.portName (printer/status.h) and
// says to report, in Portuguese, what its answers mean (with their bytes
// when arguments.raw; only what stops the printing, on standard error, when
// arguments.quiet). A printer that does not answer, that answers no status,
// or answers only part of the requests without saying that it cannot print,
// and a port where nothing can answer (a file), raise Exception with what
// happened; a failure of the port raises EInOutError, as an action's does.
Readiness AskState(const Arguments& arguments, Stream report, const Say& say);

}  // namespace rq::cli
