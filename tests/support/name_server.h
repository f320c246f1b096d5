#pragma once

// Name lookups of a test's own, on Linux: a child process whose
// /etc/resolv.conf, /etc/hosts and /etc/nsswitch.conf are the test's, in a
// mount namespace of its own, and whose loopback, in a network namespace of
// its own, has a name server that never answers on 127.0.0.1:53 (a UDP
// socket that reads nothing). The machine's own files and network are not
// touched. Root makes the namespaces; any other user gets them inside a
// user namespace of its own, where the system allows one.

#include <functional>
#include <string>

namespace rq::test {

// What AnswerFromChild gives for body run there: hosts is the child's
// /etc/hosts, and its resolver waits resolverTimeout seconds for the name
// server, once. Where no namespace can be had, the answer begins with
// noNamespace and says why.
std::string AnswerWithSilentNameServer(const std::string& hosts, int resolverTimeout,
                                       const std::function<std::string()>& body);

constexpr const char* noNamespace = "no namespace: ";

// In such a child: /etc/nsswitch.conf written anew, the same settings in a
// new file, as an administrator's change makes it, so that the next lookup
// reads the settings again. False when it cannot.
bool RenewNameSettings();

// The threads this process runs now.
int ThreadCount();

}  // namespace rq::test
