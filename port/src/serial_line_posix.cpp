// A serial line on Linux: claimed for the action as a COM port is on
// Windows (exclusive mode, the lock files of serial tools), its output
// processing switched off, set as the action asks, all of it put back, and
// drained before it is let go.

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
#include <termios.h>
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
    SerialLine(Descriptor& fd, bool exchange) noexcept : fd_(fd.Release()), exchange_(exchange) {}

    // Refused while another program holds the line in exclusive mode (which
    // keeps out everyone but root) or by a live lock file; in exclusive mode
    // itself until Release.
    int Take(const std::string& path, const termios& settings, const LineRequest& line, SystemSaid& said) noexcept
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
        return settings_.Take(fd_.Get(), settings, exchange_, line, said.lineRefused);
    }

    TargetKind Kind() const noexcept override { return TargetKind::CharacterDevice; }
    bool CanRead() const noexcept override { return exchange_; }
    bool HasLine() const noexcept override { return true; }

    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        return WriteDescriptor(fd_.Get(), TargetKind::CharacterDevice, bytes, count);
    }

    int Read(unsigned char* bytes, std::size_t size, std::chrono::steady_clock::time_point deadline,
             std::size_t& received, SystemSaid&) noexcept override
    {
        return ReadDescriptor(fd_.Get(), bytes, size, deadline, received);
    }

    int DiscardInput(SystemSaid&) noexcept override
    {
        return tcflush(fd_.Get(), TCIFLUSH) == 0 ? 0 : CodeForErrno(errno);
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
    bool exchange_;
    LineSettings settings_;
    bool releaseExclusive_ = false;
};

// The system's name of a speed of LineSpeeds; B0, which hangs the line up,
// for any other.
speed_t SpeedConstant(unsigned long speed) noexcept
{
    switch (speed) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

constexpr tcflag_t parityBits = PARENB | PARODD;
constexpr tcflag_t softwareFlow = IXON | IXOFF;

// The settings line asks for, on top of wanted.
void Apply(const LineRequest& line, termios& wanted) noexcept
{
    if (line.speed != 0) {
        cfsetispeed(&wanted, SpeedConstant(line.speed));
        cfsetospeed(&wanted, SpeedConstant(line.speed));
    }
    switch (line.parity) {
    case LineRequest::Parity::AsItIs: break;
    case LineRequest::Parity::None: wanted.c_cflag &= ~parityBits; break;
    case LineRequest::Parity::Even: wanted.c_cflag = (wanted.c_cflag & ~PARODD) | PARENB; break;
    case LineRequest::Parity::Odd: wanted.c_cflag |= parityBits; break;
    }
    if (line.dataBits != 0)
        wanted.c_cflag = (wanted.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | (line.dataBits == 7 ? CS7 : CS8);
    if (line.stopBits == 1)
        wanted.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    else if (line.stopBits == 2)
        wanted.c_cflag |= CSTOPB;
    switch (line.flow) {
    case LineRequest::Flow::AsItIs: break;
    case LineRequest::Flow::None:
        wanted.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        wanted.c_iflag &= ~softwareFlow;
        break;
    case LineRequest::Flow::RtsCts:
        wanted.c_cflag |= CRTSCTS;
        wanted.c_iflag &= ~softwareFlow;
        break;
    case LineRequest::Flow::XonXoff:
        wanted.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        wanted.c_iflag |= softwareFlow;
        break;
    }
}

// The printer's answers as it sends them: no echo back to it, no line
// editing, no byte taken for a signal or translated. Flow control stays as
// the line has it.
void PassInputAsItComes(termios& wanted) noexcept
{
    wanted.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    wanted.c_cflag |= CREAD;
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;
}

bool SameSettings(const termios& a, const termios& b) noexcept
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// The first setting line asks for that the line, read back, does not have.
// An input speed of 0 is the output speed.
LineSetting FirstNotKept(const LineRequest& line, const termios& wanted, const termios& now) noexcept
{
    const speed_t input = cfgetispeed(&now);
    if (line.speed != 0 &&
        (cfgetospeed(&now) != cfgetospeed(&wanted) || (input != 0 && input != cfgetispeed(&wanted))))
        return LineSetting::Speed;
    if (line.parity != LineRequest::Parity::AsItIs && (now.c_cflag & parityBits) != (wanted.c_cflag & parityBits))
        return LineSetting::Parity;
    if (line.dataBits != 0 && (now.c_cflag & CSIZE) != (wanted.c_cflag & CSIZE))
        return LineSetting::DataBits;
    if (line.stopBits != 0 && (now.c_cflag & CSTOPB) != (wanted.c_cflag & CSTOPB))
        return LineSetting::StopBits;
    if (line.flow != LineRequest::Flow::AsItIs && ((now.c_cflag & CRTSCTS) != (wanted.c_cflag & CRTSCTS) ||
                                                   (now.c_iflag & softwareFlow) != (wanted.c_iflag & softwareFlow)))
        return LineSetting::Flow;
    return LineSetting::None;
}

}  // namespace

void SetSerialLockFolder(const char* folder) { lockFolder = folder ? folder : systemLockFolder; }

int LineSettings::Take(int fd, const termios& settings, bool exchange, const LineRequest& line,
                       LineSetting& refused) noexcept
{
    drain_ = true;
    exchange_ = exchange;
    if (line.speed != 0 && SpeedConstant(line.speed) == B0) {
        refused = LineSetting::Speed;
        return code::InvalidParameter;
    }
    termios wanted = settings;
    wanted.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (exchange)
        PassInputAsItComes(wanted);
    Apply(line, wanted);
    if (SameSettings(wanted, settings))
        return 0;
    // The system may have made part of a change that it then refuses.
    saved_ = settings;
    restore_ = true;
    if (const int error = SetTerminal(fd, wanted))
        return error;
    if (line.Empty())
        return 0;
    // tcsetattr succeeds once any part is made, and a driver may keep a
    // speed of its own: only the settings read back tell.
    termios now{};
    if (tcgetattr(fd, &now) != 0)
        return CodeForErrno(errno);
    refused = FirstNotKept(line, wanted, now);
    return refused == LineSetting::None ? 0 : code::InvalidParameter;
}

int LineSettings::Take(int fd, const termios& settings) noexcept
{
    LineSetting refused = LineSetting::None;
    return Take(fd, settings, false, LineRequest{}, refused);
}

// What an exchange leaves unsent is a question nobody waits for any more,
// and the printer's answers nobody reads: neither holds the line.
int LineSettings::DrainAndPutBack(int fd) noexcept
{
    int emptied = 0;
    if (drain_ && exchange_)
        emptied = tcflush(fd, TCIOFLUSH) == 0 ? 0 : CodeForErrno(errno);
    else if (drain_)
        emptied = Drain(fd);
    const int restored = restore_ ? SetTerminal(fd, saved_) : 0;
    drain_ = restore_ = false;
    return emptied != 0 ? emptied : restored;
}

int OpenSerialLine(Descriptor& fd, const std::string& path, const termios& settings, bool exchange,
                   const LineRequest& line, TargetPtr& target, SystemSaid& said) noexcept
{
    SerialLine* serial = new (std::nothrow) SerialLine(fd, exchange);
    if (!serial)
        return code::NotEnoughMemory;
    TargetPtr opened(serial);
    // Another program's line: nothing of it is touched, and the release
    // puts back only what was taken.
    if (const int error = serial->Take(path, settings, line, said))
        return error;
    target = std::move(opened);
    return 0;
}

}  // namespace rq::os
