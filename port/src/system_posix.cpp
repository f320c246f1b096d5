#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "device_names.h"
#include "errno_codes.h"
#include "os.h"
#include "port/error_codes.h"

namespace rq::os {

struct Target {
    int fd = -1;
    bool owned = false;
    TargetKind kind = TargetKind::Unknown;
    bool restoreTerminal = false;
    termios savedTerminal{};
};

void TargetRelease::operator()(Target* target) const noexcept
{
    Release(TargetPtr(target));
}

// Linux counts a name in bytes.
int CheckName(std::string_view name) noexcept { return name.size() > LongestName ? code::PathNotFound : 0; }

// The names Windows gives the first nine serial and parallel ports, exactly
// as it knows them (no spaces, nothing appended but the colon it allows),
// open their Linux devices.
std::string SystemName(const char* name)
{
    const PortDeviceName device = ParsePortDeviceName(name);
    if (device.number < 1 || device.number > 9)
        return name;
    const char index = static_cast<char>('0' + device.number - 1);
    return device.kind == PortDeviceName::Serial ? std::string("/dev/ttyS") + index
                                                 : std::string("/dev/lp") + index;
}

namespace {

bool NamesDevice(const std::string& path) { return path.compare(0, 5, "/dev/") == 0; }

bool ParentIsDirectory(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat info{};
    return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int OpenFailureCode(const std::string& path, int error)
{
    if (error == ENOENT)
        return ParentIsDirectory(path) ? code::FileNotFound : code::PathNotFound;
    // A device node whose hardware is absent: as missing as a port can be.
    if (error == EIO || error == ENXIO || error == ENODEV) {
        struct stat info{};
        if (stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)))
            return code::FileNotFound;
    }
    return CodeForErrno(error);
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
// hold the window. Names under /dev/ are devices and are never created, and
// nothing is created through a symbolic link that leads nowhere.
int OpenDescriptor(const std::string& path, int& fd)
{
    const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    fd = open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT && !NamesDevice(path)) {
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = open(path.c_str(), flags);
    }
    return fd < 0 ? OpenFailureCode(path, errno) : 0;
}

// Linux terminals turn LF into CR LF by default; the printer must get the
// bytes as sent. Nothing else on the line is touched.
int RawOutput(Target& target)
{
    termios settings{};
    if (tcgetattr(target.fd, &settings) != 0)
        return errno == ENOTTY || errno == EINVAL ? 0 : CodeForErrno(errno);
    if ((settings.c_oflag & OPOST) == 0)
        return 0;
    target.savedTerminal = settings;
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(target.fd, TCSANOW, &settings) != 0)
        return CodeForErrno(errno);
    target.restoreTerminal = true;
    return 0;
}

// Others may read the target, nobody else may write it: an exclusive lock,
// taken before a file is emptied so that a refused open changes nothing.
int LockForWriting(const Target& target)
{
    if (flock(target.fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno == EWOULDBLOCK)
        return target.kind == TargetKind::CharacterDevice ? code::AccessDenied
                                                          : code::SharingViolation;
    // Where the file system keeps no locks, the target is used unlocked.
    return errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP ? 0 : CodeForErrno(errno);
}

int Prepare(Target& target, bool exclusive)
{
    struct stat info{};
    if (fstat(target.fd, &info) != 0)
        return CodeForErrno(errno);
    target.kind = KindOfMode(info.st_mode);
    if (exclusive) {
        if (const int error = LockForWriting(target))
            return error;
        if (target.kind == TargetKind::DiskFile && ftruncate(target.fd, 0) != 0)
            return CodeForErrno(errno);
        // Opened without delay; writes must block, as the port expects.
        const int flags = fcntl(target.fd, F_GETFL);
        if (flags < 0 || fcntl(target.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return CodeForErrno(errno);
    }
    return target.kind == TargetKind::CharacterDevice ? RawOutput(target) : 0;
}

bool SigpipePending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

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
    }
    return 0;
}

// A pipe whose reader has gone must give an error, not end the program:
// SIGPIPE is held back on this thread during the write and a signal the
// write raised is taken away again.
int WriteToPipe(int fd, const unsigned char* bytes, std::size_t count)
{
    sigset_t sigpipe;
    sigset_t previous;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);
    const bool alreadyPending = SigpipePending();
    const int error = WriteAll(fd, bytes, count);
    if (error == code::BrokenPipe && !alreadyPending) {
        const timespec noWait{};
        while (sigtimedwait(&sigpipe, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

}  // namespace

int OpenForOutput(const char* name, TargetPtr& target) noexcept
{
    try {
        const std::string path = SystemName(name);
        int fd = -1;
        if (const int error = OpenDescriptor(path, fd))
            return error;
        TargetPtr opened(new Target);
        opened->fd = fd;
        opened->owned = true;
        if (const int error = Prepare(*opened, true))
            return error;
        target = std::move(opened);
        return 0;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
}

int OpenStandardOutput(TargetPtr& target) noexcept
{
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0)
        return code::NotOpenForOutput;  // as on Windows, for a program with a window
    try {
        TargetPtr opened(new Target);
        opened->fd = STDOUT_FILENO;
        if (const int error = Prepare(*opened, false))
            return error;
        target = std::move(opened);
        return 0;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
}

TargetKind KindOf(const Target& target) noexcept { return target.kind; }

int Write(Target& target, const unsigned char* bytes, std::size_t count) noexcept
{
    return target.kind == TargetKind::Pipe ? WriteToPipe(target.fd, bytes, count)
                                           : WriteAll(target.fd, bytes, count);
}

int Release(TargetPtr target) noexcept
{
    if (!target)
        return 0;
    int error = 0;
    if (target->restoreTerminal && tcsetattr(target->fd, TCSANOW, &target->savedTerminal) != 0)
        error = CodeForErrno(errno);
    if (target->owned && close(target->fd) != 0 && errno != EINTR)
        error = CodeForErrno(errno);
    delete target.release();
    return error;
}

}  // namespace rq::os
