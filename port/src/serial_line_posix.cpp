// A serial line on Linux: claimed for the action as a COM port is on
// Windows (exclusive mode, the lock files of serial tools), its output
// processing switched off and put back, and drained before it is let go.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errno_codes.h"
#include "port/error_codes.h"
#include "port/interruption.h"
#include "serial_line_posix.h"
#include "serial_lock_folder.h"

namespace rq::os {

namespace {

constexpr const char* systemLockFolder = "/var/lock";
std::string lockFolder = systemLockFolder;

std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A program in a background job that changes its terminal's settings is
// stopped by SIGTTOU; with the signal held back the change is simply made.
// The system raises nothing then, so there is nothing to take away.
int SetTerminal(int fd, const termios& settings)
{
    const HeldSignal stop(SIGTTOU);
    return tcsetattr(fd, TCSANOW, &settings) == 0 ? 0 : CodeForErrno(errno);
}

// When the program is ending on a signal, what the line still holds is
// dropped instead of waited for: a line stalled by flow control would never
// send it, and would hold the close as well.
int Discard(int fd)
{
    int held = 0;
    if (ioctl(fd, TIOCOUTQ, &held) != 0 || held <= 0)
        return 0;
    tcflush(fd, TCOFLUSH);
    return code::OperationAborted;
}

// Some drivers drop what they still hold when the line is closed, the cut
// with it: Close first waits until the line has sent everything. A line that
// has hung up fails at once, and a pseudo-terminal keeps nothing back, so a
// reader that has gone or does not read never holds it here.
int Drain(int fd)
{
    const HeldSignal stop(SIGTTOU);
    while (!InterruptionRequested()) {
        if (tcdrain(fd) == 0)
            return 0;
        if (errno != EINTR)
            return CodeForErrno(errno);
    }
    return Discard(fd);
}

// Serial tools mark a line as theirs with a lock file named after the device
// (LCK..ttyS0), holding their process number as text or as a binary number.
// The line is in use while that process exists; a file naming no process, or
// one that has ended, is a leftover. Only a regular file is a lock file: it
// is read without following a link, at most 64 bytes, never waiting, so
// that nothing else planted there (a link to a device, a FIFO) is opened for
// reading, read or waited for.
bool LockFileNamesALiveProcess(const std::string& device, PortClaim& claim)
{
    const std::string path = lockFolder + "/LCK.." + device;
    struct stat found{};
    if (lstat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode))
        return false;
    const Descriptor fd(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened{};
    if (fd.Get() < 0 || fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return false;
    constexpr std::size_t longest = 64;
    char content[longest + 1];
    const ssize_t count = read(fd.Get(), content, longest);
    if (count <= 0)
        return false;
    content[count] = '\0';
    // Text has digits, spaces and line ends only; a binary number of a real
    // process has a zero byte or some other byte among its four.
    long pid = 0;
    if (std::strspn(content, "0123456789 \n") == static_cast<std::size_t>(count)) {
        pid = std::strtol(content, nullptr, 10);
    } else if (count == static_cast<ssize_t>(sizeof(int))) {
        int number = 0;
        std::memcpy(&number, content, sizeof number);
        pid = number;
    }
    // No process has a number past a pid_t's (-1 there would ask after all).
    if (pid <= 0 || pid > INT_MAX || (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    claim = {PortClaim::Kind::LockFile, pid, path};
    return true;
}

// A lock file may be named after the name typed (a stable link such as
// /dev/serial/by-id/...) or after the device it leads to.
bool LockFileHolds(const std::string& path, PortClaim& claim)
{
    if (LockFileNamesALiveProcess(LeafOf(path), claim))
        return true;
    char device[PATH_MAX];
    return realpath(path.c_str(), device) && LeafOf(device) != LeafOf(path) &&
           LockFileNamesALiveProcess(LeafOf(device), claim);
}

class SerialLine : public Target {
public:
    explicit SerialLine(Descriptor& fd) noexcept : fd_(fd.Release()) {}

    // Refused while another program holds the line in exclusive mode (which
    // keeps out everyone but root) or by a live lock file; in exclusive mode
    // itself until Release.
    int Take(const std::string& path, const termios& settings, SystemSaid& said) noexcept
    {
#ifdef TIOCGEXCL
        int exclusive = 0;
        if (ioctl(fd_.Get(), TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
            said.claim.kind = PortClaim::Kind::ExclusiveMode;
            return code::AccessDenied;
        }
#endif
        try {
            if (LockFileHolds(path, said.claim))
                return code::AccessDenied;
        } catch (const std::bad_alloc&) {
            return code::NotEnoughMemory;
        }
        if (ioctl(fd_.Get(), TIOCEXCL) != 0)
            return CodeForErrno(errno);
        releaseExclusive_ = true;
        return settings_.Take(fd_.Get(), settings);
    }

    TargetKind Kind() const noexcept override { return TargetKind::CharacterDevice; }

    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        return WriteDescriptor(fd_.Get(), TargetKind::CharacterDevice, bytes, count);
    }

    int Release(SystemSaid&) noexcept override
    {
        int error = settings_.DrainAndPutBack(fd_.Get());
        if (releaseExclusive_ && ioctl(fd_.Get(), TIOCNXCL) != 0 && error == 0)
            error = CodeForErrno(errno);
        const int closed = fd_.Close();
        return error != 0 ? error : closed;
    }

private:
    Descriptor fd_;
    LineSettings settings_;
    bool releaseExclusive_ = false;
};

}  // namespace

void SetSerialLockFolder(const char* folder) { lockFolder = folder ? folder : systemLockFolder; }

int LineSettings::Take(int fd, const termios& settings) noexcept
{
    drain_ = true;
    if ((settings.c_oflag & OPOST) == 0)
        return 0;
    saved_ = settings;
    termios raw = settings;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (const int error = SetTerminal(fd, raw))
        return error;
    restore_ = true;
    return 0;
}

int LineSettings::DrainAndPutBack(int fd) noexcept
{
    const int drained = drain_ ? Drain(fd) : 0;
    const int restored = restore_ ? SetTerminal(fd, saved_) : 0;
    drain_ = restore_ = false;
    return drained != 0 ? drained : restored;
}

int OpenSerialLine(Descriptor& fd, const std::string& path, const termios& settings, TargetPtr& target,
                   SystemSaid& said) noexcept
{
    SerialLine* line = new (std::nothrow) SerialLine(fd);
    if (!line)
        return code::NotEnoughMemory;
    TargetPtr opened(line);
    // Another program's line: nothing of it is touched, and the release
    // puts back only what was taken.
    if (const int error = line->Take(path, settings, said))
        return error;
    target = std::move(opened);
    return 0;
}

}  // namespace rq::os
