// Named pipes: a recognised type that is not a character device, so the
// bytes wait for a full buffer or the close; and a pipe whose reader has
// gone is an error, not a success.

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "beep.h"
#include "channel_test.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;

// The fixture holds the reading end: it creates the pipe before the base set-up, and each test
// opens the same name as the writing client.
class NamedPipeTest : public rq::test::ChannelTest {
protected:
    void SetUp() override
    {
        // The limit of one instance lets a single connected client use the pipe up.
        reader = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                  1, 4096, 4096, 0, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE) << "error " << GetLastError();
        ChannelTest::SetUp();
    }
    void TearDown() override
    {
        ChannelTest::TearDown();
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
    }

    DWORD Waiting() const
    {
        DWORD waiting = 0;
        // Peeking leaves the bytes in the pipe, so a test can count them midway and still read
        // them all at the end.
        PeekNamedPipe(reader, nullptr, 0, nullptr, &waiting, nullptr);
        return waiting;
    }

    std::string Received() const
    {
        // Reads on this pipe block, so the size is what already waits; with nothing waiting the
        // read is skipped and the result is empty.
        std::string received(Waiting(), '\0');
        DWORD count = 0;
        if (!received.empty() && !::ReadFile(reader, received.data(), static_cast<DWORD>(received.size()), &count,
                                             nullptr))
            return "read failed";
        received.resize(count);
        return received;
    }

    const std::string name = "\\\\.\\pipe\\rq4700-test-" + std::to_string(GetCurrentProcessId());
    HANDLE reader = INVALID_HANDLE_VALUE;
};

TEST_F(NamedPipeTest, BytesWaitForTheCloseOrAFullBuffer)
{
    PortChannel channel;
    channel.Open(name);
    rq::Check();
    EXPECT_FALSE(channel.FlushesAtStatementEnd());
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    rq::Check();
    EXPECT_EQ(Waiting(), 0u) << "bytes went out at a statement end";
    // 2 held bytes and these 126 make 128, a full buffer, which leaves without a statement end.
    // The q starts the next buffer and needs the close.
    channel.WriteText(std::string(126, 'p'));
    EXPECT_EQ(Waiting(), 128u) << "a full buffer goes out at once";
    channel.WriteByte('q');
    channel.Close();
    rq::Check();
    EXPECT_EQ(rq::test::Hex(Received()), rq::test::Hex("\x1B\x07" + std::string(126, 'p') + "q"));
}

TEST_F(NamedPipeTest, PipeWhoseReaderHasGoneFailsAtTheWrite)
{
    PortChannel channel;
    channel.Open(name);
    rq::Check();
    CloseHandle(reader);
    // Keeps TearDown from closing the handle a second time.
    reader = INVALID_HANDLE_VALUE;
    // The two bytes are still held at the statement end, so the check there passes and the failure
    // comes up only in Close.
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    rq::Check();
    channel.Close();
    EXPECT_EQ(PendingError(), 232) << "the pipe is being closed";
    // The expected code is cleared so that it does not stay pending after this test.
    PendingError() = 0;
}

TEST_F(NamedPipeTest, PipeWithoutAFreeInstanceIsRefused)
{
    // The one instance is taken by a first client.
    const HANDLE first = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(rq::test::BeepResult(name), 231);
    CloseHandle(first);
}

}  // namespace
