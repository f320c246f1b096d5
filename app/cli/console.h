#pragma once

// The program's own messages, on the system's standard streams; one small
// file per system (console_posix.cpp, console_win32.cpp).

#include <string>
#include <vector>

namespace rq::cli {

enum class Stream { Output, Error };

// Writes UTF-8 text out at once (a Windows console gets it as its own
// characters). Messages are only ever written between two actions, so that
// none can reach a port that took the place of a closed standard stream.
void Write(Stream stream, const std::string& text);

bool IsTerminal(Stream stream);

// The command line's arguments, argv[0] first, as UTF-8 text: on Windows
// read again from the system's UTF-16 command line, since the C library's
// argv has been through the code page and its look-alikes (a port name must
// reach the system as typed); elsewhere argv as it is.
std::vector<std::string> CommandLine(int argc, char* argv[]);

}  // namespace rq::cli
