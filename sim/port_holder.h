#pragma once

#include <string>

namespace rq::sim {

// The program that listens on a TCP port of this computer, as "name (pid
// N)", from /proc; empty when the system does not tell (another user's
// program, say).
std::string ListeningProgram(unsigned port);

}  // namespace rq::sim
