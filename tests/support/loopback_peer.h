#pragma once

// The printer's side of a network port, for the tests: sockets on the
// loopback (127.0.0.1) only, on ports the system picks. The same on both
// systems.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace rq::test {

// A socket of either system, closed at the end of the scope.
class Socket {
public:
    Socket() = default;
    explicit Socket(std::intptr_t handle) : handle_(handle) {}
    ~Socket();
    Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    Socket& operator=(Socket&& other) noexcept;

    std::intptr_t Handle() const { return handle_; }
    bool IsOpen() const { return handle_ != -1; }
    void Close();

private:
    std::intptr_t handle_ = -1;
};

// A TCP socket bound to 127.0.0.1; listening with the backlog given, or,
// with none, a port that refuses every connection.
class LoopbackPort {
public:
    static constexpr int NotListening = -1;
    explicit LoopbackPort(int backlog);

    unsigned Port() const { return port_; }
    // tcp://127.0.0.1:PORT, the name to type.
    std::string Name() const;
    const Socket& Listener() const { return socket_; }
    // True when a connection waits to be accepted.
    bool HasConnectionWaiting() const;

    // Connects to the port from here until a connection no longer
    // completes within a moment: its queue is full then, and a new
    // connection waits there unanswered. The connections stay open.
    void FillQueue();

private:
    Socket socket_;
    unsigned port_ = 0;
    std::vector<Socket> queued_;
};

// One accepted connection, as the printer's side sees it. Every wait ends
// after half a minute, so that a test that goes wrong fails instead of
// holding the suite.
class PeerConnection {
public:
    explicit PeerConnection(Socket socket, std::shared_future<void> letGo = {})
        : socket_(std::move(socket)), letGo_(std::move(letGo))
    {
    }

    // Reads until the other side has ended its data (or the connection
    // failed); received() has it all.
    void ReadToEnd();
    // Reads until at least count bytes have come in all.
    void ReadAtLeast(std::size_t count);
    void Send(const std::string& bytes);
    // Ends the connection at once with a reset, as a printer that gives up.
    void Reset();
    // Closes this side normally.
    void Close();
    // Ends this side's data, as a printer that will send nothing does, and
    // keeps reading possible. Where the system tells (Linux), returns once
    // the other side's system has acknowledged the end, so that the other
    // side has it.
    void EndItsSide();
    // Keeps the connection as it is, reading nothing more, until the test
    // lets it go (LoopbackPeer::LetGo), as a printer that holds a
    // connection until its own idle time-out.
    void Hold();

    const std::string& Received() const { return received_; }
    // The data segments this side's system counted; -1 where it keeps no
    // such count.
    int DataSegmentsIn() const;

private:
    bool ReadSome();

    Socket socket_;
    std::string received_;
    std::shared_future<void> letGo_;
};

// A listener that accepts one connection on a thread of its own and hands
// it to behaviour; the connection is closed when behaviour returns, and
// the thread ends.
class LoopbackPeer {
public:
    // receiveBuffer, when set, is the size of the accepted connection's
    // receive buffer (and so of the window it offers).
    explicit LoopbackPeer(std::function<void(PeerConnection&)> behaviour, int receiveBuffer = 0);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::string Name() const { return port_.Name(); }
    unsigned Port() const { return port_.Port(); }
    // Lets a connection that holds (PeerConnection::Hold) go on.
    void LetGo();
    // Lets it go, and waits for the thread; then what was received and
    // counted.
    void Join();
    const std::string& Received() const { return received_; }
    int DataSegmentsIn() const { return dataSegmentsIn_; }
    bool Accepted() const { return accepted_; }

private:
    LoopbackPort port_;
    std::string received_;
    int dataSegmentsIn_ = -1;
    bool accepted_ = false;
    std::promise<void> letGo_;
    bool letGone_ = false;
    std::thread thread_;
};

// The peer that reads to the end and closes, as a printer does.
void ReadToEnd(PeerConnection& connection);

}  // namespace rq::test
