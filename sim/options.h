#pragma once

#include <string>

#include "sim/state.h"

namespace rq::sim {

struct Options {
    enum class Request { Run, Help, Version };
    Request request = Request::Run;
    std::string link;
    std::string out = ".";
    std::string tcp;
    int idleSeconds = 30;  // 0: no limit
    PrinterState state;
};

extern const char* const usage;
extern const char* const help;

// Each option at most once, a value in the next argument or after "=", and
// not empty; --help or --version ends the reading. Returns what was wrong,
// in Portuguese, or an empty text when the line is good.
std::string ParseArguments(int argc, char** argv, Options& options);

}  // namespace rq::sim
