// The channel on a network port, through real sockets on the loopback: a
// listener of the test's own plays the printer. The same cases on both
// systems.

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_peer.h"
#include "network_fixture.h"
#include "network_time_limit.h"
#include "port/in_out_error.h"
#include "port/port_channel.h"
#include "short_network_limit.h"
#include "socket.h"
#include "targets.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
using SocketHandle = SOCKET;
#else
#include <filesystem>

#include <sys/socket.h>
using SocketHandle = int;
#endif

namespace {

using rq::PortChannel;
using rq::test::Hex;
using rq::test::LoopbackPeer;
using rq::test::LoopbackPort;
using rq::test::PeerConnection;

struct Outcome {
    int code = 0;
    std::string where;  // "open", "statement N" (from 1) or "close"
    rq::PortStep step = rq::PortStep::Open;
    rq::PeerEvent event = rq::PeerEvent::None;  // what the failure says the printer did
    std::string address;                       // and where it was
};

// Opens name, sends each statement and closes, checking after each as an
// action does; before statement N, beforeStatement(N) runs, and before the
// close beforeStatement(statements + 1).
Outcome RunStatements(const std::string& name, const std::vector<std::string>& statements,
                      const std::function<void(std::size_t)>& beforeStatement = {})
{
    PortChannel channel;
    std::string where = "open";
    try {
        channel.Open(name);
        rq::Check();
        try {
            for (std::size_t index = 0; index < statements.size(); ++index) {
                if (beforeStatement)
                    beforeStatement(index + 1);
                where = "statement " + std::to_string(index + 1);
                channel.WriteText(statements[index]);
                channel.EndStatement();
                rq::Check();
            }
        } catch (...) {
            channel.Close();
            rq::Check();
            throw;
        }
        if (beforeStatement)
            beforeStatement(statements.size() + 1);
        where = "close";
        channel.Close();
        rq::Check();
    } catch (const rq::EInOutError& error) {
        const rq::PortFailure* failure = error.Failure();
        if (!failure)
            return {error.ErrorCode(), where + " (no facts)", {}, {}, {}};
        return {error.ErrorCode(), where, failure->step, failure->said.peer, failure->said.peerAddress};
    }
    return {};
}

// What the failure's facts say: "refused at 127.0.0.1".
std::string Told(const Outcome& outcome)
{
    const char* const events[] = {"none",        "name unknown", "name server silent", "name server failed",
                                  "unreachable", "refused",      "no answer",          "stopped taking",
                                  "reset",       "closed early", "did not close",      "other"};
    const char* const steps[] = {"open", "write", "close"};
    return std::string(events[static_cast<int>(outcome.event)]) + " at " +
           (outcome.address.empty() ? "no address" : outcome.address) + " (" +
           steps[static_cast<int>(outcome.step)] + ")";
}

std::string Describe(const Outcome& outcome)
{
    return outcome.code == 0 ? "success" : "I/O error " + std::to_string(outcome.code) + " at " + outcome.where;
}

const std::vector<std::string> threeStatements = {"\x1B\x40", "Linha 1\r\n", std::string("\x1D\x56\x00", 3)};

using NetworkTest = rq::test::NetworkTest;

using rq::test::ShortNetworkLimit;

TEST(NetworkTimeLimit, IsFiveSecondsAndASecondAtTheCloseUnlessATestShortensThem)
{
    EXPECT_EQ(rq::os::NetworkTimeLimit(), std::chrono::seconds(5));
    EXPECT_EQ(rq::os::NetworkCloseWait(), std::chrono::seconds(1));
    {
        const ShortNetworkLimit shortened;
        EXPECT_EQ(rq::os::NetworkTimeLimit(), std::chrono::milliseconds(300));
        EXPECT_EQ(rq::os::NetworkCloseWait(), std::chrono::milliseconds(100));
    }
    EXPECT_EQ(rq::os::NetworkTimeLimit(), std::chrono::seconds(5));
    EXPECT_EQ(rq::os::NetworkCloseWait(), std::chrono::seconds(1));
}

TEST_F(NetworkTest, IsADevice)
{
    LoopbackPeer peer(rq::test::ReadToEnd);
    PortChannel channel;
    channel.Open(peer.Name());
    rq::Check();
    EXPECT_TRUE(channel.FlushesAtStatementEnd());
    channel.Close();
    rq::Check();
}

TEST_F(NetworkTest, EachStatementArrivesAsItsOwnSegment)
{
    LoopbackPeer peer(rq::test::ReadToEnd);
    const Outcome outcome = RunStatements(peer.Name(), threeStatements);
    peer.Join();
    EXPECT_EQ(Describe(outcome), "success");
    EXPECT_EQ(Hex(peer.Received()), "1B 40 4C 69 6E 68 61 20 31 0D 0A 1D 56 00");
#ifdef __linux__
    // One send per statement, not held back to be sent with the next one.
    EXPECT_EQ(peer.DataSegmentsIn(), 3);
#endif
}

TEST_F(NetworkTest, EveryFormOfTheNameReachesThePrinter)
{
    for (const char* form : {"tcp://127.0.0.1:", "TCP://127.0.0.1:", "127.0.0.1:", "tcp://localhost:",
                             "tcp://127.000.000.001:"}) {
        SCOPED_TRACE(form);
        LoopbackPeer peer(rq::test::ReadToEnd);
        const Outcome outcome = RunStatements(form + std::to_string(peer.Port()), {"\x1B\x07"});
        peer.Join();
        EXPECT_EQ(Describe(outcome), "success");
        EXPECT_EQ(Hex(peer.Received()), "1B 07");
    }
}

TEST_F(NetworkTest, MalformedNamesReachNothing)
{
    LoopbackPort listener(8);
    const std::string port = std::to_string(listener.Port());
    const std::string names[] = {
        "tcp://",
        "tcp://127.0.0.1:0",
        "tcp://127.0.0.1:99999",
        "tcp://127.0.0.1:abc",
        "tcp://127.0.0.1:" + port + " ",
        "tcp:// 127.0.0.1:" + port,
        "tcp://127.0.0.1 :" + port,
        "tcp://127.0.0.1:" + port + "/",
        "tcp://[127.0.0.1]:" + port,
        "127.0.0.1:" + port + "x",
        "127.0.0.1:0",
        "127.0.0.256:" + port,
    };
    for (const std::string& name : names) {
        const Outcome outcome = RunStatements(name, threeStatements);
        EXPECT_EQ(Describe(outcome), "I/O error 3 at open") << '"' << name << '"';
        EXPECT_EQ(rq::InOutErrorMessage(outcome.code), "Invalid filename");
    }
    EXPECT_FALSE(listener.HasConnectionWaiting()) << "a malformed name connected";
}

TEST_F(NetworkTest, RefusedConnection)
{
    LoopbackPort refusing(LoopbackPort::NotListening);
    const Outcome outcome = RunStatements(refusing.Name(), threeStatements);
    EXPECT_EQ(Describe(outcome), "I/O error 10061 at open");
    EXPECT_EQ(Told(outcome), "refused at 127.0.0.1 (open)");
}

TEST_F(NetworkTest, NameThatDoesNotExist)
{
    const auto start = std::chrono::steady_clock::now();
    const Outcome unknown = RunStatements("tcp://rq4700-printer.invalid", threeStatements);
    EXPECT_EQ(Describe(unknown), "I/O error 11001 at open");
    EXPECT_EQ(Told(unknown), "name unknown at no address (open)");
    EXPECT_EQ(Describe(RunStatements("tcp://RQ4700.INVALID.:9100", threeStatements)), "I/O error 11001 at open");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the name was looked up";
}

// A listener whose queue is full answers no new connection: the channel
// gives up at the time limit instead of holding the window.
TEST_F(NetworkTest, ListenerThatNeverAnswersTimesOutWithinTheLimit)
{
    const ShortNetworkLimit limit;
    LoopbackPort full(0);
    full.FillQueue();
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = RunStatements(full.Name(), threeStatements);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Describe(outcome), "I/O error 10060 at open");
    EXPECT_EQ(Told(outcome), "no answer at 127.0.0.1 (open)");
    EXPECT_LT(took, std::chrono::seconds(4)) << "the limit the test set was not the one used";
}

// The close's verdict: every byte reached the printer when its system has
// acknowledged them all and it did not reset, whether or not it closes; many
// printers keep a connection until their own idle time-out. A printer that
// ended its side before the last bytes went out, or before the end of the
// data that follows them, did not take them. Each peer is ready once it has
// done what it does first: for the statements, or for the close.
struct VerdictCase {
    const char* peer;
    std::function<void(PeerConnection&)> behaviour;
    std::string outcome;  // Describe's; "" for 10054 at any step but the open
    std::string told;     // Told's, for a failure at the close
    std::size_t readyFor = 1;  // the statement the peer must be ready for; 4: the close
};

const VerdictCase verdictCases[] = {
    {"reads every byte and keeps the connection",
     [](PeerConnection& connection) {
         connection.ReadToEnd();
         connection.Hold();
     },
     "success", ""},
    {"ends its side at once and reads nothing", [](PeerConnection& connection) { connection.EndItsSide(); },
     "I/O error 10054 at close", "closed early at 127.0.0.1 (close)"},
    {"closes at once", [](PeerConnection& connection) { connection.Close(); }, "", ""},
    {"ends its side once the last byte came, before the end of the data",
     [](PeerConnection& connection) {
         connection.ReadAtLeast(14);
         connection.EndItsSide();
     },
     "I/O error 10054 at close", "closed early at 127.0.0.1 (close)", 4},
};

TEST_F(NetworkTest, CloseVerdictGoesByWhatThePrinterAcknowledged)
{
    const ShortNetworkLimit limit;
    for (const VerdictCase& c : verdictCases) {
        SCOPED_TRACE(c.peer);
        std::promise<void> ready;
        std::future<void> readied = ready.get_future();
        LoopbackPeer peer([&c, &ready](PeerConnection& connection) {
            if (c.outcome == "success") {
                ready.set_value();
                c.behaviour(connection);
                return;
            }
            c.behaviour(connection);
            ready.set_value();
            connection.Hold();
        });
        const Outcome outcome = RunStatements(peer.Name(), threeStatements, [&](std::size_t statement) {
            if (statement == c.readyFor)
                readied.wait_for(std::chrono::seconds(30));
        });
        peer.Join();
        if (c.outcome.empty()) {
            EXPECT_EQ(outcome.code, 10054) << Describe(outcome);
            EXPECT_NE(outcome.where, "open");
        } else {
            EXPECT_EQ(Describe(outcome), c.outcome);
        }
        if (!c.told.empty()) {
            EXPECT_EQ(Told(outcome), c.told);
        }
        if (c.outcome == "success") {
            EXPECT_EQ(Hex(peer.Received()), "1B 40 4C 69 6E 68 61 20 31 0D 0A 1D 56 00");
        }
    }
}

// Its system takes every byte for a printer that has not even accepted the
// connection yet, and acknowledges them.
TEST_F(NetworkTest, ListenerThatNeverAcceptsHasTheBytesAll)
{
    const ShortNetworkLimit limit;
    LoopbackPort silent(8);
    EXPECT_EQ(Describe(RunStatements(silent.Name(), threeStatements)), "success");
}

// Whether this system tells what the other side acknowledged: Windows does
// from 10 version 1703 on; Wine does not.
bool SystemTellsWhatWasAcknowledged()
{
#ifdef _WIN32
    LoopbackPort listener(8);
    rq::test::Socket client(static_cast<std::intptr_t>(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(listener.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(static_cast<SocketHandle>(client.Handle()), reinterpret_cast<const sockaddr*>(&address),
                sizeof address) != 0)
        return false;
    return rq::os::sockets::Acknowledged(client.Handle()) != rq::os::sockets::Acknowledgement::Unknown;
#else
    return true;
#endif
}

// A printer that reads nothing while its window is full: the system took
// the statement, but the printer's system acknowledges only what its small
// buffer holds.
TEST_F(NetworkTest, PeerThatDoesNotTakeTheDataFailsAtCloseWithinTheLimit)
{
    if (!SystemTellsWhatWasAcknowledged())
        GTEST_SKIP() << "this system does not tell what the printer acknowledged: the close goes by its end and "
                        "reset alone";
    const ShortNetworkLimit limit;
    LoopbackPeer peer([](PeerConnection& connection) { connection.Hold(); }, 4096);
    const Outcome outcome = RunStatements(peer.Name(), {std::string(12 << 10, 'x')});
    EXPECT_EQ(Describe(outcome), "I/O error 10060 at close");
    EXPECT_EQ(Told(outcome), "did not close at 127.0.0.1 (close)");
}

// Once the systems' buffers are full, a printer that reads nothing takes no
// byte more: a statement fails at the limit instead of holding the window,
// however much the buffers held before.
TEST_F(NetworkTest, PeerThatStopsTakingFailsAtAStatement)
{
    const ShortNetworkLimit limit;
    LoopbackPort silent(8);
    // A small window on the printer's side, so that its buffer fills soon.
    const int small = 4096;
    ASSERT_EQ(setsockopt(static_cast<SocketHandle>(silent.Listener().Handle()), SOL_SOCKET, SO_RCVBUF,
                         reinterpret_cast<const char*>(&small), sizeof small),
              0);
    const std::string piece(64 << 10, 'x');
    PortChannel channel;
    channel.Open(silent.Name());
    rq::Check();
    std::size_t statements = 0;
    int code = 0;
    while (code == 0 && statements < 1024) {
        ++statements;
        channel.WriteText(piece);
        channel.EndStatement();
        code = rq::PendingError();
        try {
            rq::Check();
        } catch (const rq::EInOutError& error) {
            ASSERT_NE(error.Failure(), nullptr);
            EXPECT_EQ(error.Failure()->step, rq::PortStep::Write);
            EXPECT_EQ(error.Failure()->said.peer, rq::PeerEvent::StoppedTaking);
        }
    }
    channel.Close();
    EXPECT_EQ(rq::PendingError(), 0) << "the close said again what the statement had said";
    rq::PendingError() = 0;
    EXPECT_EQ(code, 10060) << "after " << statements << " statements of 64 KiB";
}

// The peer takes the first statement and ends the connection as end does,
// before the second statement is sent.
Outcome PeerEndsAfterTheFirstStatement(void (PeerConnection::*end)(), std::string& received)
{
    LoopbackPeer peer([end](PeerConnection& connection) {
        connection.ReadAtLeast(2);
        (connection.*end)();
    });
    const Outcome outcome = RunStatements(peer.Name(), threeStatements, [&peer](std::size_t statement) {
        if (statement == 2)
            peer.Join();
    });
    received = peer.Received();
    return outcome;
}

TEST_F(NetworkTest, PeerThatResetsMidwayFailsAtTheNextStatement)
{
    std::string received;
    const Outcome outcome = PeerEndsAfterTheFirstStatement(&PeerConnection::Reset, received);
    EXPECT_EQ(Describe(outcome), "I/O error 10054 at statement 2");
    EXPECT_EQ(Told(outcome), "reset at 127.0.0.1 (write)");
    EXPECT_EQ(Hex(received), "1B 40");
}

// Its system answers the next statement with a reset, which the statement
// after it, or the close, reports.
TEST_F(NetworkTest, PeerThatClosesBeforeTheEndFails)
{
    std::string received;
    const Outcome outcome = PeerEndsAfterTheFirstStatement(&PeerConnection::Close, received);
    EXPECT_EQ(outcome.code, 10054) << Describe(outcome);
    EXPECT_NE(outcome.where, "open");
    EXPECT_NE(outcome.where, "statement 1");
    EXPECT_EQ(Hex(received), "1B 40");
}

TEST_F(NetworkTest, PeerThatResetsAfterTheLastStatementFailsAtClose)
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version"))
        GTEST_SKIP() << "Wine's server takes away a reset that comes while the close waits, and the "
                        "program sees a normal end; Windows itself reports it";
#endif
    LoopbackPeer peer([](PeerConnection& connection) {
        connection.ReadAtLeast(14);
        connection.Reset();
    });
    const Outcome outcome = RunStatements(peer.Name(), threeStatements);
    EXPECT_EQ(Describe(outcome), "I/O error 10054 at close");
    EXPECT_EQ(Told(outcome), "reset at 127.0.0.1 (close)");
}

// What the printer says back (a status byte) is read and dropped.
TEST_F(NetworkTest, PeerThatAnswersIsFine)
{
    LoopbackPeer peer([](PeerConnection& connection) {
        connection.Send("\x14\x00\x00\x0F");
        connection.ReadToEnd();
    });
    EXPECT_EQ(Describe(RunStatements(peer.Name(), threeStatements)), "success");
    peer.Join();
    EXPECT_EQ(Hex(peer.Received()), "1B 40 4C 69 6E 68 61 20 31 0D 0A 1D 56 00");
}

#ifndef _WIN32
// Such a name once meant a file in a folder called "tcp:"; a leading space
// still means a file.
TEST_F(NetworkTest, NetworkNamesNoLongerReachFiles)
{
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    fs::create_directory("tcp:");
    LoopbackPort refusing(LoopbackPort::NotListening);
    const std::string address = "127.0.0.1:" + std::to_string(refusing.Port());
    const Outcome network = RunStatements("tcp://" + address, {"\x1B\x07"});
    const Outcome file = RunStatements(" " + address, {"\x1B\x07"});
    const bool folderEmpty = fs::is_empty("tcp:");
    fs::current_path(before);
    EXPECT_EQ(Describe(network), "I/O error 10061 at open");
    EXPECT_TRUE(folderEmpty);
    EXPECT_EQ(Describe(file), "success");
    EXPECT_EQ(Hex(rq::test::ReadFile(dir / (" " + address))), "1B 07");
}
#endif

}  // namespace
