#pragma once

// The program's own messages, on the system's standard streams; one small
// file per system (console_posix.cpp, console_win32.cpp).

#include <string>

namespace rq::cli {

enum class Stream { Output, Error };

// Writes UTF-8 text out at once (a Windows console gets it as its own
// characters). Messages are only ever written between two actions, so that
// none can reach a port that took the place of a closed standard stream.
void Write(Stream stream, const std::string& text);

bool IsTerminal(Stream stream);

// A name from the command line as UTF-8 text for the messages: on Windows
// the command line comes in the system's code page.
std::string MessageText(const std::string& commandLineText);

}  // namespace rq::cli
