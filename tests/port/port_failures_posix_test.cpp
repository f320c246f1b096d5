#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "channel_test.h"
#include "in_out_error_check.h"
#include "one_statement.h"
#include "port/in_out_error.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;
using rq::test::RaisesInOutError;
using rq::test::SendOneStatement;

using PortFailureTest = rq::test::ChannelTest;

TEST_F(PortFailureTest, NamesThatCannotBeOpened)
{
    const struct {
        std::string name;
        int code;
        const char* message;
    } cases[] = {
        {"/dev/rq4700-no-such-port", 2, "File not found"},
        {dir / "no-such-folder/port", 3, "Invalid filename"},
        {dir.Path(), 5, "File access denied"},
        {dir / std::string(300, 'n'), 3, "Invalid filename"},
        {std::string(260, 'n'), 3, "Invalid filename"},
        {dir / std::string("nul\0byte", 8), 3, "Invalid filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 80));
        PortChannel channel;
        channel.Open(c.name);
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_TRUE(RaisesInOutError([] { rq::Check(); }, c.code, c.message));
    }
    EXPECT_FALSE(rq::test::Exists("/dev/rq4700-no-such-port")) << "a file was made in /dev";
    EXPECT_FALSE(rq::test::Exists(dir / "nul")) << "the name was cut at its zero byte";
}

TEST_F(PortFailureTest, LinkThatLeadsNowhereCreatesNothing)
{
    // A link to a device that is unplugged must not become a regular file
    // in the device's place.
    const std::string link = dir / "printer";
    ASSERT_EQ(symlink((dir / "unplugged").c_str(), link.c_str()), 0);
    EXPECT_EQ(SendOneStatement(link), 2);
    EXPECT_FALSE(rq::test::Exists(dir / "unplugged"));
}

TEST_F(PortFailureTest, NameOfExactly259BytesIsUsed)
{
    const std::string prefix = dir.Path() + "/";
    // A name of 259 bytes needs a folder tree, since one component is at most 255.
    std::string path = prefix + std::string(200, 'd');
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    path += "/" + std::string(259 - path.size() - 1, 'f');
    ASSERT_EQ(path.size(), 259u);
    EXPECT_EQ(SendOneStatement(path), 0);
    EXPECT_EQ(rq::test::ReadFile(path), "\x1B\x07");
}

TEST_F(PortFailureTest, NamesAreUsedAsTypedApartFromTheDeviceNames)
{
    // Run in a child inside the temporary folder: relative names land there.
    const std::string folder = dir.Path();
    const int status = rq::test::RunInChild([&] {
        if (chdir(folder.c_str()) != 0)
            return 10;
        for (const char* name : {"COMX", " COM1", "COM1 ", "COM10", "LPT0", "xLPT1", "com1.txt"}) {
            if (SendOneStatement(name) != 0)
                return 11;
        }
        return 0;
    });
    ASSERT_EQ(status, 0);
    for (const char* name : {"COMX", " COM1", "COM1 ", "COM10", "LPT0", "xLPT1", "com1.txt"})
        EXPECT_EQ(rq::test::ReadFile(dir / name), "\x1B\x07") << name;
}

TEST_F(PortFailureTest, FileAnotherProgramHoldsIsRefusedAndLeftAlone)
{
    const std::string path = dir / "held.txt";
    rq::test::WriteFile(path, "another program's output");
    const int holder = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(SendOneStatement(path), 32);
    EXPECT_EQ(rq::test::ReadFile(path), "another program's output");

    close(holder);
    EXPECT_EQ(SendOneStatement(path), 0) << "the lock goes with its holder";
}

TEST_F(PortFailureTest, PortAnotherProgramHoldsIsAccessDenied)
{
    rq::test::PseudoTerminal terminal;
    const int holder = open(terminal.DeviceName().c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(SendOneStatement(terminal.DeviceName()), 5);
    EXPECT_EQ(terminal.Take(), "") << "nothing may reach a port that is in use";

    close(holder);
    EXPECT_EQ(SendOneStatement(terminal.DeviceName()), 0);
    EXPECT_EQ(rq::test::Hex(terminal.Take()), "1B 07");
}

TEST_F(PortFailureTest, FileTheUserMayNotWriteIsAccessDenied)
{
    const std::string path = dir / "read-only.txt";
    rq::test::WriteFile(path, "keep");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const int status = rq::test::RunInChild([&] {
        // Root writes anything; an ordinary user is what a technician runs as.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 10;
        return SendOneStatement(path);
    });
    EXPECT_EQ(status, 5);
    EXPECT_EQ(rq::test::ReadFile(path), "keep");
}

TEST_F(PortFailureTest, TooManyOpenFiles)
{
    const std::string path = dir / "port";
    const int status = rq::test::RunInChild([&] {
        // The sanitizers' run-time checks the type behind a pointer with a
        // descriptor of its own, unless it has checked that type before: a
        // failure latched and raised first, as the one to come will be,
        // while there are descriptors left.
        PortChannel first;
        first.Open(dir / "no-such-folder/port");
        try {
            rq::Check();
        } catch (const rq::EInOutError&) {
        }
        const rlimit few{16, 16};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0)
            return 10;
        while (dup(0) >= 0) {
        }
        // Only the open itself: with no descriptor left, the sanitizers'
        // run-time cannot check a thrown exception.
        PortChannel channel;
        channel.Open(path);
        return channel.IsOpen() ? 200 : PendingError();
    });
    EXPECT_EQ(status, 4);
}

TEST_F(PortFailureTest, FullDeviceReportsDiskFullAtTheStatement)
{
    PortChannel channel;
    channel.Open("/dev/full");
    rq::Check();
    channel.WriteByte(0x0A);
    channel.EndStatement();
    EXPECT_EQ(PendingError(), 101);
    EXPECT_EQ(channel.BytesWritten(), 0u) << "a failed write's bytes are not counted";
    EXPECT_TRUE(RaisesInOutError([] { rq::Check(); }, 101, "Disk full"));
    channel.WriteText(std::string(200, 'x'));  // writes go on being attempted
    EXPECT_EQ(PendingError(), 101);
    PendingError() = 0;
    channel.WriteByte('y');  // the text's rest went with its failed write; this waits
    channel.Close();
    EXPECT_EQ(PendingError(), 101) << "the bytes still waiting fail at close";
    PendingError() = 0;
    EXPECT_FALSE(channel.IsOpen());
}

TEST_F(PortFailureTest, FifoWithoutReaderFailsAtOnce)
{
    const std::string path = dir / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(SendOneStatement(path), 233);
}

TEST_F(PortFailureTest, PipeWhoseReaderHasGoneIsAnErrorNotADeath)
{
    const std::string path = dir / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    PortChannel channel;
    channel.Open(path);
    rq::Check();
    EXPECT_FALSE(channel.FlushesAtStatementEnd());
    close(reader);
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    rq::Check();
    channel.Close();
    EXPECT_EQ(PendingError(), 109);
    PendingError() = 0;

    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "a SIGPIPE was left pending";
}

TEST_F(PortFailureTest, BlockDeviceIsNoRecognisedType)
{
    // A node of our own for an unattached loop device: opening it changes
    // nothing, and a receipt written to a disk would destroy data.
    const std::string path = dir / "disk";
    if (mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0)
        GTEST_SKIP() << "cannot make a block device node here: " << std::strerror(errno);
    PortChannel channel;
    channel.Open(path);
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(PendingError(), 105);
    PendingError() = 0;
}

TEST_F(PortFailureTest, ErrorCodeOutsideTheTable)
{
    PendingError() = 32;
    EXPECT_TRUE(RaisesInOutError([] { rq::Check(); }, 32, "I/O error 32"));
}

}  // namespace
