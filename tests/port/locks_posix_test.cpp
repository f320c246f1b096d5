// Other programs' claims on a file or port: every kind of lock they take,
// a terminal's exclusive mode, and the lock files of serial tools. A claimed
// target is refused (32 for a file, 5 for a port) and left as it was; the
// channel's own claim is one that other programs see.

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "channel_test.h"
#include "one_statement.h"
#include "port/port_channel.h"
#include "serial_lock_folder.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;
using rq::test::Hex;

using LockTest = rq::test::ChannelTest;
using Claim = rq::PortClaim::Kind;

using TakeLock = int (*)(int fd);

int RecordLock(int fd, int command, short type, off_t start, off_t length)
{
    struct flock region{};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = start;
    region.l_len = length;
    return fcntl(fd, command, &region);
}

// Each lock, the claim the refusal names, and whether it names the holder's
// process (a process's record lock does; a flock and a lock of an open file
// description do not).
const struct {
    const char* kind;
    TakeLock take;
    Claim claim;
    bool namesProcess;
} otherProgramsLocks[] = {
    {"flock, exclusive", [](int fd) { return flock(fd, LOCK_EX | LOCK_NB); }, Claim::Flock, false},
    {"flock, shared", [](int fd) { return flock(fd, LOCK_SH | LOCK_NB); }, Claim::Flock, false},
    {"fcntl, write lock on the whole", [](int fd) { return RecordLock(fd, F_SETLK, F_WRLCK, 0, 0); },
     Claim::RecordLock, true},
    {"fcntl, read lock on the whole", [](int fd) { return RecordLock(fd, F_SETLK, F_RDLCK, 0, 0); },
     Claim::RecordLock, true},
    {"fcntl, one byte far past the end", [](int fd) { return RecordLock(fd, F_SETLK, F_WRLCK, 1 << 30, 1); },
     Claim::RecordLock, true},
    {"lockf, the first four bytes", [](int fd) { return lockf(fd, F_TLOCK, 4); }, Claim::RecordLock, true},
    {"open file description lock", [](int fd) { return RecordLock(fd, F_OFD_SETLK, F_WRLCK, 0, 0); },
     Claim::RecordLock, false},
};

// Another program that holds a claim on path: a child process that opens it,
// takes the claim and keeps it until the holder goes out of scope.
class OtherProgram {
public:
    OtherProgram(const std::string& path, TakeLock take)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            throw std::runtime_error("pipe");
        child_ = fork();
        if (child_ < 0)
            throw std::runtime_error("fork");
        if (child_ == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
            const char taken = fd >= 0 && take(fd) == 0 ? 'y' : 'n';
            char released;
            if (write(ready[1], &taken, 1) == 1)
                while (read(release[0], &released, 1) < 0 && errno == EINTR) {
                }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char taken = 'n';
        holds_ = read(ready[0], &taken, 1) == 1 && taken == 'y';
        close(ready[0]);
    }
    ~OtherProgram()
    {
        close(release_);
        int status;
        waitpid(child_, &status, 0);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Holds() const { return holds_; }
    pid_t Process() const { return child_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool holds_ = false;
};

TEST_F(LockTest, FileAnotherProgramLocksIsRefusedAndLeftAlone)
{
    const std::string path = dir / "held.db";
    for (const auto& lock : otherProgramsLocks) {
        SCOPED_TRACE(lock.kind);
        rq::test::WriteFile(path, "another program's data");
        {
            const OtherProgram holder(path, lock.take);
            ASSERT_TRUE(holder.Holds());
            const rq::PortFailure failure = rq::test::FailureOfOneStatement(path);
            EXPECT_EQ(failure.code, 32);
            EXPECT_EQ(failure.step, rq::PortStep::Open);
            EXPECT_EQ(failure.said.claim.kind, lock.claim);
            EXPECT_EQ(failure.said.claim.process, lock.namesProcess ? holder.Process() : 0);
            EXPECT_EQ(rq::test::ReadFile(path), "another program's data");
        }
        EXPECT_EQ(rq::test::SendOneStatement(path), 0) << "the lock goes with its holder";
        EXPECT_EQ(rq::test::ReadFile(path), "\x1B\x07");
    }
}

TEST_F(LockTest, PortAnotherProgramLocksIsInUse)
{
    rq::test::PseudoTerminal terminal;
    for (const auto& lock : otherProgramsLocks) {
        SCOPED_TRACE(lock.kind);
        {
            const OtherProgram holder(terminal.DeviceName(), lock.take);
            ASSERT_TRUE(holder.Holds());
            EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 5);
            EXPECT_EQ(Hex(terminal.Take()), "") << "nothing may reach a port that is in use";
        }
        EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 0);
        EXPECT_EQ(Hex(terminal.Take()), "1B 07");
    }
}

// What another program meets while the channel holds the target: each kind
// of lock refused, reading still allowed. A terminal in exclusive mode keeps
// out every program but root's from the start.
int OtherProgramMeets(const std::string& path)
{
    return rq::test::RunInChild([&] {
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return errno == EBUSY ? 0 : 10;
        for (const auto& lock : otherProgramsLocks) {
            if (lock.take(fd) == 0)
                return 11;
        }
        const int reader = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        return reader >= 0 ? 0 : 12;
    });
}

TEST_F(LockTest, ChannelsLockIsSeenByEveryKindOfLock)
{
    const std::string path = dir / "port.bin";
    PortChannel channel;
    channel.Open(path);
    rq::Check();
    EXPECT_EQ(OtherProgramMeets(path), 0) << "11: another program got a lock";
    channel.WriteText("\x1B\x07");
    channel.Close();
    rq::Check();
    EXPECT_EQ(rq::test::ReadFile(path), "\x1B\x07");
}

TEST_F(LockTest, TerminalInExclusiveModeIsInUse)
{
    // Root may open a terminal in exclusive mode; the port is in use all the same.
    rq::test::PseudoTerminal terminal;
    ASSERT_EQ(ioctl(terminal.TerminalSide(), TIOCEXCL), 0);
    const rq::PortFailure failure = rq::test::FailureOfOneStatement(terminal.DeviceName());
    EXPECT_EQ(failure.code, 5);
    EXPECT_EQ(failure.said.claim.kind, Claim::ExclusiveMode);
    EXPECT_EQ(Hex(terminal.Take()), "");
    int exclusive = 0;
    ASSERT_EQ(ioctl(terminal.TerminalSide(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1) << "another program's exclusive mode was taken away";

    ASSERT_EQ(ioctl(terminal.TerminalSide(), TIOCNXCL), 0);
    EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 0);
    EXPECT_EQ(Hex(terminal.Take()), "1B 07");
}

TEST_F(LockTest, ChannelHoldsItsTerminalInExclusiveModeUntilClose)
{
    rq::test::PseudoTerminal terminal;
    PortChannel channel;
    channel.Open(terminal.DeviceName());
    rq::Check();
    int exclusive = 0;
    ASSERT_EQ(ioctl(terminal.TerminalSide(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    EXPECT_EQ(OtherProgramMeets(terminal.DeviceName()), 0) << "11: another program got a lock";
    EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 5) << "a second channel got the port";

    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    channel.Close();
    rq::Check();
    EXPECT_EQ(Hex(terminal.Take()), "1B 07");
    ASSERT_EQ(ioctl(terminal.TerminalSide(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0) << "exclusive mode was not put back";
}

// The devices every program shares are no port: two channels at once (two
// soaks to /dev/null) both write, and another program's lock on such a node
// turns nobody away.
TEST_F(LockTest, SharedDevicesAreNotLocked)
{
    for (const char* device : {"/dev/null", "/dev/zero", "/dev/full"}) {
        SCOPED_TRACE(device);
        PortChannel first;
        first.Open(device);
        rq::Check();
        PortChannel second;
        second.Open(device);
        EXPECT_EQ(PendingError(), 0) << "a second channel was turned away";
        PendingError() = 0;
        if (second.IsOpen())
            second.Close();
        first.Close();
        PendingError() = 0;
    }
    // A node of the test's own for the null device, so that no other program
    // of the machine meets the lock taken on it.
    const std::string node = dir / "null";
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "needs root, to make a device node";
    const OtherProgram holder(node, otherProgramsLocks[0].take);
    ASSERT_TRUE(holder.Holds());
    EXPECT_EQ(rq::test::SendOneStatement(node), 0);
}

// Serial tools' lock files are looked for in a folder of the test's own, so
// that no test touches the machine's /var/lock.
class SerialLockFileTest : public LockTest {
protected:
    SerialLockFileTest() { rq::os::SetSerialLockFolder(locks.Path().c_str()); }
    ~SerialLockFileTest() override { rq::os::SetSerialLockFolder(nullptr); }

    void WriteLock(const std::string& device, const std::string& content)
    {
        rq::test::WriteFile(locks / ("LCK.." + device), content);
    }
    void RemoveLock(const std::string& device) { std::remove((locks / ("LCK.." + device)).c_str()); }

    rq::test::TempDir locks;
};

std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// As serial tools write it: ten columns and a line end.
std::string TextPid(pid_t pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::string BinaryPid(pid_t pid)
{
    const int number = static_cast<int>(pid);
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

pid_t PidOfAFinishedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status;
    waitpid(child, &status, 0);
    return child;
}

TEST_F(SerialLockFileTest, LineWithALiveLockFileIsInUse)
{
    rq::test::PseudoTerminal terminal;
    const std::string device = Leaf(terminal.DeviceName());
    const pid_t alive = getppid();  // whoever started the test runs while it does
    const pid_t gone = PidOfAFinishedProcess();
    const struct {
        const char* what;
        std::string content;
        int code;
    } cases[] = {
        {"a live process, as text", TextPid(alive), 5},
        {"a live process, as text without padding", std::to_string(alive), 5},
        {"a live process, as a binary number", BinaryPid(alive), 5},
        {"the first process, as text of four bytes", "  1\n", 5},
        {"a finished process", TextPid(gone), 0},
        {"a finished process, as a binary number", BinaryPid(gone), 0},
        {"no process number", "garbage\n", 0},
        {"nothing", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLock(device, c.content);
        const rq::PortFailure failure = rq::test::FailureOfOneStatement(terminal.DeviceName());
        EXPECT_EQ(failure.code, c.code);
        if (c.code != 0) {
            EXPECT_EQ(failure.said.claim.kind, Claim::LockFile);
            EXPECT_EQ(failure.said.claim.lockFile, locks / ("LCK.." + device));
            EXPECT_EQ(failure.said.claim.process, c.content == "  1\n" ? 1 : alive);
        }
        EXPECT_EQ(Hex(terminal.Take()), c.code == 0 ? "1B 07" : "");
        EXPECT_EQ(rq::test::ReadFile(locks / ("LCK.." + device)), c.content) << "the lock file was changed";
    }
    RemoveLock(device);
    EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 0);
}

// A writer that keeps a FIFO open with a live process's number in it.
class FifoWriter {
public:
    FifoWriter(const std::string& path, const std::string& content)
    {
        if (mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo");
        // Opened for reading too, so that opening it for writing never waits.
        reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader_ < 0 || writer_ < 0 ||
            write(writer_, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
            throw std::runtime_error("fifo");
    }
    ~FifoWriter()
    {
        close(writer_);
        close(reader_);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    // What is still in it.
    std::string Left() const
    {
        char buffer[128];
        const ssize_t count = read(reader_, buffer, sizeof buffer);
        return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
    }

private:
    int reader_ = -1;
    int writer_ = -1;
};

// Only a regular file is a lock file, read up to 64 bytes: a link is not
// followed, a FIFO is neither read nor waited for, and no number past a
// process's counts.
TEST_F(SerialLockFileTest, OnlyARegularFileOfAtMost64BytesIsALockFile)
{
    rq::test::PseudoTerminal terminal;
    const std::string device = Leaf(terminal.DeviceName());
    const std::string lock = locks / ("LCK.." + device);
    const pid_t alive = getppid();

    const std::string padded = std::string(64 - TextPid(alive).size(), ' ') + TextPid(alive);
    WriteLock(device, padded);
    EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 5) << "a lock file of 64 bytes";
    RemoveLock(device);

    WriteLock(device, "4294967295\n");
    EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 0) << "-1 as a process number";
    RemoveLock(device);

    const std::string elsewhere = dir / "a-lock-elsewhere";
    rq::test::WriteFile(elsewhere, TextPid(alive));
    ASSERT_EQ(symlink(elsewhere.c_str(), lock.c_str()), 0);
    EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 0) << "a link was followed";
    RemoveLock(device);
    {
        const FifoWriter fifo(lock, TextPid(alive));
        EXPECT_EQ(rq::test::SendOneStatement(terminal.DeviceName()), 0) << "a FIFO was read";
        EXPECT_EQ(fifo.Left(), TextPid(alive)) << "what the FIFO held was taken";
    }
    RemoveLock(device);
    EXPECT_EQ(Hex(terminal.Take()), "1B 07 1B 07 1B 07");
}

TEST_F(SerialLockFileTest, LockFileOfTheLinesOwnNameOrOfTheNameTypedCounts)
{
    // A stable link such as /dev/serial/by-id/... names the line another way.
    rq::test::PseudoTerminal terminal;
    const std::string link = dir / "printer";
    ASSERT_EQ(symlink(terminal.DeviceName().c_str(), link.c_str()), 0);
    for (const std::string& lockName : {Leaf(terminal.DeviceName()), std::string("printer")}) {
        SCOPED_TRACE("LCK.." + lockName);
        WriteLock(lockName, TextPid(getppid()));
        EXPECT_EQ(rq::test::SendOneStatement(link), 5);
        EXPECT_EQ(Hex(terminal.Take()), "");
        RemoveLock(lockName);
    }
    EXPECT_EQ(rq::test::SendOneStatement(link), 0);
    EXPECT_EQ(Hex(terminal.Take()), "1B 07");
}

TEST_F(SerialLockFileTest, LockFilesAreForSerialLinesOnly)
{
    const std::string path = dir / "recibo.bin";
    WriteLock("recibo.bin", TextPid(getppid()));
    EXPECT_EQ(rq::test::SendOneStatement(path), 0);
    EXPECT_EQ(rq::test::ReadFile(path), "\x1B\x07");
}

}  // namespace
