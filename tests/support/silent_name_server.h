#pragma once

// A name server of the test's own that never answers, for the cases of a
// name lookup that runs out of time: Linux only, where a process can have
// a file system view and a network of its own.

#include <functional>
#include <string>

namespace rq::test {

// Runs body in a forked child whose every name lookup goes to a name server
// on its loopback that takes the question and never answers: the child gets
// mount and network namespaces of its own (as root, or through a user
// namespace where the system allows one), its loopback up, a UDP socket on
// 127.0.0.1:53 that reads nothing, and its own /etc/resolv.conf and
// /etc/nsswitch.conf that send lookups there. Gives body's text; or sets
// notHere to why the system allows none of that, and gives "".
std::string AnswerWithSilentNameServer(const std::function<std::string()>& body, std::string& notHere);

}  // namespace rq::test
