#pragma once

// The system's sockets, as the network connection (network_connection.cpp)
// uses them: one small file per system (socket_posix.cpp,
// socket_win32.cpp). Every call returns 0, WouldBlock, or the program's
// code for the system's error (error_codes.h), captured where it failed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "time_limit.h"

namespace rq::os::sockets {

using Handle = std::intptr_t;
constexpr Handle NoSocket = -1;

// Not an error: the call would have to wait.
constexpr int WouldBlock = -1;

// One address a name has, as the system gives it, and as text.
struct Address {
    int family = 0;
    int type = 0;
    int protocol = 0;
    std::vector<unsigned char> bytes;  // the system's socket address
    std::string text;                  // numeric: "127.0.0.1", "::1"
};

struct LookUpResult {
    int error = 0;
    std::vector<Address> addresses;
};

// Whatever the system needs before its first socket (Winsock's session).
int Start() noexcept;

// The addresses of host (a name, or an address when numeric) for a TCP
// connection to port. Waits for the name server as long as the system's
// resolver settings say.
LookUpResult LookUp(const std::string& host, unsigned port, bool numeric);

// A socket for address that never blocks and sends each write at once
// (no delay for small packets), not inherited; its connect started. 0 once
// connected, WouldBlock while it goes on; on failure the socket is closed.
int Connect(const Address& address, Handle& socket) noexcept;

enum class Readiness { Connected, Writable, Readable };

// Waits until the socket is as asked or the deadline passes: 0 when it is
// (a connection that failed is ready too), TimedOut when not,
// OperationAborted when a signal cut the wait short for the program's
// interruption (port/interruption.h).
int WaitFor(Handle socket, Readiness readiness, Clock::time_point deadline) noexcept;

// The failure the system holds for the socket, 0 when none: how a connect
// that was going on ended, or a reset that came after the other side's end
// of the data, which a receive no longer reports.
int HeldFailure(Handle socket) noexcept;

// Sends what the system takes of count bytes now; a printer that has gone
// gives an error, never a signal.
int Send(Handle socket, const unsigned char* bytes, std::size_t count, std::size_t& sent) noexcept;

// The end of the data: nothing more is sent.
int StopSending(Handle socket) noexcept;

// Takes what has come in, up to size bytes: received is 0 once the other
// side has closed.
int Receive(Handle socket, unsigned char* bytes, std::size_t size, std::size_t& received) noexcept;

enum class Acknowledgement { All, NotAll, Unknown };

// Whether the other side's system has acknowledged every byte sent, and the
// end of the data once it is sent; Unknown where the system does not tell
// (Windows before 10 version 1703).
Acknowledgement Acknowledged(Handle socket) noexcept;

void Close(Handle socket) noexcept;

}  // namespace rq::os::sockets
