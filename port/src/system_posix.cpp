// Linux's files, devices and standard output, by their descriptors; its
// serial lines in serial_line_posix.cpp. A device opened for an exchange
// reads too.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "descriptor_posix.h"
#include "errno_codes.h"
#include "os.h"
#include "port/error_codes.h"
#include "port/interruption.h"
#include "serial_line_posix.h"
#include "time_limit.h"

namespace rq::os {

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        close(fd_);
}

int Descriptor::Close() noexcept
{
    const int fd = Release();
    return fd >= 0 && close(fd) != 0 && errno != EINTR ? CodeForErrno(errno) : 0;
}

HeldSignal::HeldSignal(int signal) noexcept
{
    sigemptyset(&held_);
    sigaddset(&held_, signal);
    pthread_sigmask(SIG_BLOCK, &held_, &previous_);
    sigset_t pending;
    sigemptyset(&pending);
    alreadyPending_ = sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

HeldSignal::~HeldSignal() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void HeldSignal::TakeAway() noexcept
{
    if (alreadyPending_)
        return;
    const timespec noWait{};
    while (sigtimedwait(&held_, nullptr, &noWait) < 0 && errno == EINTR) {
    }
}

namespace {

// The folder part of a name, and the last part, which names what is in it.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool ParentIsDirectory(const std::string& path)
{
    struct stat info{};
    return stat(FolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int OpenFailureCode(const std::string& path, int error, SystemSaid& said)
{
    if (error == ENOENT)
        return ParentIsDirectory(path) ? code::FileNotFound : code::PathNotFound;
    // A device node whose hardware is absent: as missing as a port can be.
    if (error == EIO || error == ENXIO || error == ENODEV) {
        struct stat info{};
        said.noHardware = stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
        if (said.noHardware)
            return code::FileNotFound;
    }
    return CodeForErrno(error);
}

// The first folder on the way to path, a full path, that is not there or is
// no folder.
void FindMissingFolder(const std::string& path, SystemSaid& said)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        struct stat info{};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            said.missingFolder = folder;
            said.fileInTheWay = stat(folder.c_str(), &info) == 0;
            return;
        }
    }
}

bool SameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the open folder is /dev or below it, wherever it is mounted or
// however it was reached: its own ancestors, walked up by "..", are compared
// with /dev itself. No name is read again, so no link changed meanwhile can
// lead elsewhere.
bool FolderInDevices(int folder)
{
    struct stat devices{};
    struct stat here{};
    if (stat("/dev", &devices) != 0 || fstat(folder, &here) != 0)
        return false;
    // A folder whose place cannot be told gets nothing made in it.
    Descriptor current(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; current.Get() >= 0 && depth < PATH_MAX / 2; ++depth) {
        if (SameNode(here, devices))
            return true;
        Descriptor parent(openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above{};
        if (parent.Get() < 0 || fstat(parent.Get(), &above) != 0)
            return true;
        if (SameNode(above, here))
            return false;  // the root
        here = above;
        current.Reset(parent.Release());
    }
    return true;
}

// Creates a missing file in its folder, opened first and checked to be
// neither /dev nor below it, where the names are the system's devices; the
// file is made there and nowhere else, never through a link.
int CreateInFolder(const std::string& path, int flags, int& fd, SystemSaid& said)
{
    const Descriptor folder(open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 || FolderInDevices(folder.Get()))
        return OpenFailureCode(path, ENOENT, said);
    fd = openat(folder.Get(), LeafOf(path).c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST)
        fd = open(path.c_str(), flags);
    return fd < 0 ? OpenFailureCode(path, errno, said) : 0;
}

TargetKind KindOfMode(mode_t mode)
{
    if (S_ISCHR(mode))
        return TargetKind::CharacterDevice;
    if (S_ISREG(mode))
        return TargetKind::DiskFile;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return TargetKind::Pipe;
    return TargetKind::Unknown;
}

// Never waits: no carrier on a serial line, or no reader on a FIFO, must not
// hold the window. A device is never created; nor is anything in /dev or
// below, however the name leads there, nor through a symbolic link that
// leads nowhere; nor anything for an exchange.
int OpenDescriptor(const PortAddress& address, bool exchange, int& fd, SystemSaid& said)
{
    const std::string& path = address.system;
    const int flags = (exchange ? O_RDWR : O_WRONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    fd = open(path.c_str(), flags);
    const bool create = errno == ENOENT && address.kind == PortAddress::Kind::File && !exchange;
    const int error = fd >= 0  ? 0
                      : create ? CreateInFolder(path, flags, fd, said)
                               : OpenFailureCode(path, errno, said);
    if (error == code::PathNotFound) {
        try {
            FindMissingFolder(address.path, said);
        } catch (const std::bad_alloc&) {
            said.missingFolder.clear();  // the code still stands, without it
        }
    }
    return error;
}

// A write that a signal cut short is made again, unless the program is
// ending on it (interruption.h): then what is left of it is given up.
int WriteAll(int fd, const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
        } else if (written == 0) {
            return code::IoDevice;
        } else if (errno == EAGAIN) {
            // Only a standard output left non-blocking by whoever started us.
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR)
                return CodeForErrno(errno);
        } else if (errno != EINTR) {
            return CodeForErrno(errno);
        }
        if (count > 0 && InterruptionRequested())
            return code::OperationAborted;
    }
    return 0;
}

// A pipe whose reader has gone, or a file at the process's size limit (as
// under `ulimit -f`), must give an error, not end the program: the signal is
// held back on this thread during the write, and one the write raised is
// taken away again.
int WriteHoldingBack(int signal, int raisedWith, int fd, const unsigned char* bytes, std::size_t count)
{
    HeldSignal held(signal);
    const int error = WriteAll(fd, bytes, count);
    if (error == raisedWith)
        held.TakeAway();
    return error;
}

int WriteToPipe(int fd, const unsigned char* bytes, std::size_t count)
{
    return WriteHoldingBack(SIGPIPE, code::BrokenPipe, fd, bytes, count);
}

int WriteToFile(int fd, const unsigned char* bytes, std::size_t count)
{
    return WriteHoldingBack(SIGXFSZ, code::FileTooLarge, fd, bytes, count);
}

int InUse(TargetKind kind) { return kind == TargetKind::CharacterDevice ? code::AccessDenied : code::SharingViolation; }

int LockFailure(TargetKind kind, int error, PortClaim::Kind claim, SystemSaid& said)
{
    if (error == EWOULDBLOCK || error == EAGAIN || error == EACCES) {
        said.claim.kind = claim;
        return InUse(kind);
    }
    // Where the file system keeps no locks, the target is used unlocked.
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP ? 0 : CodeForErrno(error);
}

// Others may read the target, nobody else may write it: exclusive locks of
// both kinds programs use, taken before a file is emptied so that a refused
// open changes nothing. A flock and a record lock (fcntl, lockf) do not see
// each other, so the target gets both: a flock, and a write lock over all of
// it that belongs to this open, as the flock does, rather than to the process.
int LockForWriting(int fd, TargetKind kind, SystemSaid& said)
{
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return LockFailure(kind, errno, PortClaim::Kind::Flock, said);
#ifdef F_OFD_SETLK
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        const int error = LockFailure(kind, errno, PortClaim::Kind::RecordLock, said);
        // A process's own record lock names it; one of an open file (l_pid -1) none.
        struct flock holder = whole;
        if (error != 0 && fcntl(fd, F_OFD_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid > 0)
            said.claim.process = holder.l_pid;
        return error;
    }
#endif
    return 0;
}

// Whether the target is held for the action: a file, a pipe, and of the
// character devices a port, that is a terminal (serial lines, USB adapters)
// or a printer's or parallel port's node (lp, ppdev, usblp). The devices
// every program shares, such as /dev/null, /dev/zero, /dev/full and
// /dev/urandom, are no port: a lock there would turn away every other
// program, another run of this one too.
bool Claimed(const struct stat& info, bool terminal)
{
    if (!S_ISCHR(info.st_mode) || terminal)
        return true;
    constexpr unsigned lp = 6, ppdev = 99, usb = 180, usblpMinors = 16;
    const unsigned number = major(info.st_rdev);
    return number == lp || number == ppdev || (number == usb && minor(info.st_rdev) < usblpMinors);
}

int KindOfDescriptor(int fd, TargetKind& kind)
{
    struct stat info{};
    if (fstat(fd, &info) != 0)
        return CodeForErrno(errno);
    kind = KindOfMode(info.st_mode);
    return 0;
}

// The settings of a character device that is a terminal; false for one
// that is none.
int TerminalSettings(int fd, TargetKind kind, termios& settings, bool& terminal)
{
    terminal = false;
    if (kind != TargetKind::CharacterDevice)
        return 0;
    if (tcgetattr(fd, &settings) != 0)
        return errno == ENOTTY || errno == EINVAL ? 0 : CodeForErrno(errno);
    terminal = true;
    return 0;
}

// A file, pipe or device that is no terminal, opened by name and locked; a
// device opened for an exchange (a USB printer, /dev/usb/lp0) reads too.
class FileTarget : public Target {
public:
    FileTarget(Descriptor& fd, TargetKind kind, bool exchange = false) noexcept
        : fd_(fd.Release()), kind_(kind), reads_(exchange && kind == TargetKind::CharacterDevice)
    {
    }

    TargetKind Kind() const noexcept override { return kind_; }
    bool CanRead() const noexcept override { return reads_; }
    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        return WriteDescriptor(fd_.Get(), kind_, bytes, count);
    }
    int Read(unsigned char* bytes, std::size_t size, std::chrono::steady_clock::time_point deadline,
             std::size_t& received, SystemSaid&) noexcept override
    {
        return ReadDescriptor(fd_.Get(), bytes, size, deadline, received);
    }
    // What a device sent before is what it has ready now; one that always
    // has more (/dev/zero) is left after a few kilobytes.
    int DiscardInput(SystemSaid&) noexcept override
    {
        unsigned char dropped[256];
        std::size_t count = sizeof dropped;
        int error = 0;
        for (int round = 0; error == 0 && count == sizeof dropped && round < 16; ++round)
            error = ReadDescriptor(fd_.Get(), dropped, sizeof dropped, Clock::now(), count);
        return error;
    }
    int Release(SystemSaid&) noexcept override { return fd_.Close(); }

private:
    Descriptor fd_;
    TargetKind kind_;
    bool reads_;
};

// The process's standard output: the user's to share, used as it is, never
// closed; a terminal gets its bytes as sent, and is drained.
class StandardOutput : public Target {
public:
    explicit StandardOutput(TargetKind kind) noexcept : kind_(kind) {}

    int Take(const termios& settings) noexcept { return settings_.Take(STDOUT_FILENO, settings); }

    TargetKind Kind() const noexcept override { return kind_; }
    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        return WriteDescriptor(STDOUT_FILENO, kind_, bytes, count);
    }
    int Release(SystemSaid&) noexcept override { return settings_.DrainAndPutBack(STDOUT_FILENO); }

private:
    TargetKind kind_;
    LineSettings settings_;
};

}  // namespace

int WriteDescriptor(int fd, TargetKind kind, const unsigned char* bytes, std::size_t count) noexcept
{
    switch (kind) {
    case TargetKind::Pipe:
        return WriteToPipe(fd, bytes, count);
    case TargetKind::DiskFile:
        return WriteToFile(fd, bytes, count);
    default:
        return WriteAll(fd, bytes, count);
    }
}

// The open of both uses: output, and an exchange, which must not change a
// file nor wait in a read.
int Open(const PortAddress& address, Use use, const LineRequest& line, TargetPtr& target, SystemSaid& said) noexcept
{
    const bool exchange = use == Use::Exchange;
    try {
        const std::string& path = address.system;
        // The owner exists before the descriptor does: nothing that can fail
        // stands between the open and the owner that closes it.
        Descriptor fd;
        if (const int error = OpenDescriptor(address, exchange, *fd.Out(), said))
            return error;
        struct stat info{};
        if (fstat(fd.Get(), &info) != 0)
            return CodeForErrno(errno);
        const TargetKind kind = KindOfMode(info.st_mode);
        if (exchange && kind != TargetKind::CharacterDevice) {
            target.reset(new FileTarget(fd, kind));
            return 0;
        }
        termios settings{};
        bool terminal = false;
        if (const int error = TerminalSettings(fd.Get(), kind, settings, terminal))
            return error;
        if (Claimed(info, terminal)) {
            if (const int error = LockForWriting(fd.Get(), kind, said))
                return error;
        }
        if (kind == TargetKind::DiskFile && ftruncate(fd.Get(), 0) != 0)
            return CodeForErrno(errno);
        // Opened without delay; writes must block, as the port expects.
        const int flags = fcntl(fd.Get(), F_GETFL);
        if (!exchange && (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0))
            return CodeForErrno(errno);
        if (terminal)
            return OpenSerialLine(fd, path, settings, exchange, line, target, said);
        target.reset(new FileTarget(fd, kind, exchange));
        return 0;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
}

int ReadDescriptor(int fd, unsigned char* bytes, std::size_t size, std::chrono::steady_clock::time_point deadline,
                   std::size_t& received) noexcept
{
    received = 0;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int count = poll(&ready, 1, MillisecondsLeft(deadline));
        if (count == 0)
            return 0;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return CodeForErrno(errno);
        }
        const ssize_t got = read(fd, bytes, size);
        if (got >= 0) {
            received = static_cast<std::size_t>(got);
            return 0;
        }
        if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return 0;
        if (errno == EAGAIN) {
            // A driver without its own poll is always ready: a short pause,
            // or this would spin until the deadline.
            const int pause = MillisecondsLeft(deadline);
            if (pause == 0)
                return 0;
            poll(nullptr, 0, pause < 10 ? pause : 10);
        } else if (errno != EINTR) {
            return CodeForErrno(errno);
        }
    }
}

int OpenStandardOutput(TargetPtr& target, SystemSaid&) noexcept
{
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0)
        return code::NotOpenForOutput;  // as on Windows, for a program with a window
    TargetKind kind = TargetKind::Unknown;
    if (const int error = KindOfDescriptor(STDOUT_FILENO, kind))
        return error;
    termios settings{};
    bool terminal = false;
    if (const int error = TerminalSettings(STDOUT_FILENO, kind, settings, terminal))
        return error;
    StandardOutput* output = new (std::nothrow) StandardOutput(kind);
    if (!output)
        return code::NotEnoughMemory;
    TargetPtr opened(output);
    if (terminal) {
        if (const int error = output->Take(settings))
            return error;
    }
    target = std::move(opened);
    return 0;
}

}  // namespace rq::os
