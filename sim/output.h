#pragma once

#include <string>

namespace rq::sim {

// The log on standard output, a line at a time. Lines are sent out in
// batches: when the program is about to wait (Flush), and at least every
// tenth of a second while it is busy, so that a busy printer does not make
// a system call of every line.
void Say(const std::string& line);
void Flush();
// A failure on standard error, at once: "rq4700-sim: line".
void Complain(const std::string& line);

// Text from outside the program (a process name, a link's target, a word
// typed) as it may stand in a message: control and bidirectional format
// characters are shown as escapes, so that they can neither reorder nor
// fake the line.
std::string Printable(const std::string& text);

}  // namespace rq::sim
