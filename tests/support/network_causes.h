#pragma once

// Each cause of a network printer's failure made real on the loopback, with
// what the error box says beneath its first line and rq4700-enviar after
// its own, written out by hand: the cases of the box (both windows), of its
// detail and of the command line share them.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "loopback_peer.h"
#include "short_network_limit.h"

namespace rq::test {

enum class NetworkCause {
    Refused,       // nothing listens on the port
    Reset,         // the printer resets the connection as soon as it has it
    ClosedEarly,   // the printer ends the connection before it takes a byte
    NoAnswer,      // the connection is never answered (a listener with a full queue)
    NameNotFound,  // a name under .invalid, which never resolves
    Unroutable,    // an address the system has no route to (a multicast one)
};

struct NetworkCaseName {
    NetworkCause cause;
    const char* name;  // of the case, in plain ASCII
};

inline void PrintTo(const NetworkCaseName& c, std::ostream* out) { *out << c.name; }

inline const NetworkCaseName networkCauses[] = {
    {NetworkCause::Refused, "Refused"},           {NetworkCause::Reset, "Reset"},
    {NetworkCause::ClosedEarly, "ClosedEarly"},   {NetworkCause::NoAnswer, "NoAnswer"},
    {NetworkCause::NameNotFound, "NameNotFound"}, {NetworkCause::Unroutable, "Unroutable"},
};

// The printer's side of a cause for one action, and what must be said of
// it. The network's time limit is short while it lives, unless the program
// that fails is another (a copy of rq4700-enviar with a short limit of its
// own).
class NetworkScene {
public:
    explicit NetworkScene(NetworkCause cause, bool shortenHere = true);
    ~NetworkScene();
    NetworkScene(const NetworkScene&) = delete;
    NetworkScene& operator=(const NetworkScene&) = delete;

    // The name to type.
    const std::string& Name() const { return name_; }
    int Code() const { return code_; }
    // The box's first line: "I/O error 10061."
    std::string FirstLine() const { return "I/O error " + std::to_string(code_) + "."; }
    // The lines beneath it, joined by "\n".
    const std::string& Detail() const { return detail_; }
    // Why this system cannot make the cause, or "" where it can.
    const std::string& NotHere() const { return notHere_; }

private:
    std::unique_ptr<ShortNetworkLimit> limit_;
    std::unique_ptr<LoopbackPort> port_;
    std::unique_ptr<LoopbackPeer> peer_;
    std::string name_;
    int code_ = 0;
    std::string detail_;
    std::string notHere_;
};

// A name that a name server that never answers is asked for
// (name_server.h), and what must be said of it.
inline const std::string silentServerName = "tcp://impressora-rq4700.example";
std::string SilentServerDetail();

// The detail lines as rq4700-enviar writes them after its first line: each
// indented by two spaces, each ending the line.
std::string IndentedLines(const std::string& detail);

}  // namespace rq::test
