#pragma once

#include <optional>
#include <string>

namespace rq {

// What the command line asks for before any window: --help (or -h) gives the
// help, --version the version, both for standard output; nothing when the
// program is to open its window. Any other argument is Qt's (-platform,
// -display, -style, ...).
std::optional<std::string> CommandLineAnswer(int argc, const char* const argv[]);

}  // namespace rq
