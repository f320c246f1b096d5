#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

#include "errno_codes.h"
#include "network_name.h"
#include "os.h"
#include "port/error_codes.h"
#include "serial_lock_folder.h"
#include "time_limit.h"

namespace rq::os {

struct Target {
    int fd = -1;
    bool owned = false;
    TargetKind kind = TargetKind::Unknown;
    bool terminal = false;  // ours to drain at Release
    bool restoreTerminal = false;
    termios savedTerminal{};
    bool releaseExclusive = false;  // the exclusive mode is ours to put back
    bool connection = false;        // a TCP connection to a printer
    bool broken = false;            // a send on it failed, and said so
};

void TargetRelease::operator()(Target* target) const noexcept
{
    Release(TargetPtr(target));
}

namespace {

constexpr const char* systemLockFolder = "/var/lock";
std::string lockFolder = systemLockFolder;

}  // namespace

void SetSerialLockFolder(const char* folder) { lockFolder = folder ? folder : systemLockFolder; }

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

// Where a missing file would be created: its folder resolved (no "//", ".",
// ".." or symbolic link left in it), or nowhere when that folder is /dev or
// below it, where the names are the system's devices.
bool CreatablePath(const std::string& path, std::string& created)
{
    char folder[PATH_MAX];
    if (!realpath(FolderOf(path).c_str(), folder))
        return false;
    if (std::strcmp(folder, "/dev") == 0 || std::strncmp(folder, "/dev/", 5) == 0)
        return false;
    created = folder;
    if (created != "/")
        created += '/';
    created += LeafOf(path);
    return true;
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
// hold the window. A device is never created; nor is anything in /dev or
// below, however the name leads there, nor through a symbolic link that
// leads nowhere.
int OpenDescriptor(const std::string& path, bool device, int& fd)
{
    const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    fd = open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT && !device) {
        std::string created;
        if (!CreatablePath(path, created))
            return OpenFailureCode(path, ENOENT);
        fd = open(created.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = open(path.c_str(), flags);
    }
    return fd < 0 ? OpenFailureCode(path, errno) : 0;
}

// Holds one signal back on this thread for its lifetime, so that the call
// made meanwhile reports its condition as an error instead of ending or
// stopping the program. TakeAway() removes the signal the call raised, unless
// one was pending already before.
class HeldSignal {
public:
    explicit HeldSignal(int signal) noexcept
    {
        sigemptyset(&held_);
        sigaddset(&held_, signal);
        pthread_sigmask(SIG_BLOCK, &held_, &previous_);
        sigset_t pending;
        sigemptyset(&pending);
        alreadyPending_ = sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
    }
    ~HeldSignal() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    HeldSignal(const HeldSignal&) = delete;
    HeldSignal& operator=(const HeldSignal&) = delete;

    void TakeAway() noexcept
    {
        if (alreadyPending_)
            return;
        const timespec noWait{};
        while (sigtimedwait(&held_, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }

private:
    sigset_t held_;
    sigset_t previous_;
    bool alreadyPending_ = false;
};

// A program in a background job that changes its terminal's settings is
// stopped by SIGTTOU; with the signal held back the change is simply made.
// The system raises nothing then, so there is nothing to take away.
int SetTerminal(int fd, const termios& settings)
{
    const HeldSignal stop(SIGTTOU);
    return tcsetattr(fd, TCSANOW, &settings) == 0 ? 0 : CodeForErrno(errno);
}

// Some drivers drop what they still hold when the line is closed, the cut
// with it: Close first waits until the line has sent everything. A line that
// has hung up fails at once, and a pseudo-terminal keeps nothing back, so a
// reader that has gone or does not read never holds it here.
int Drain(int fd)
{
    const HeldSignal stop(SIGTTOU);
    while (tcdrain(fd) != 0) {
        if (errno != EINTR)
            return CodeForErrno(errno);
    }
    return 0;
}

// Linux terminals turn LF into CR LF by default; the printer must get the
// bytes as sent. Nothing else on the line is touched.
int RawOutput(Target& target, termios settings)
{
    if ((settings.c_oflag & OPOST) == 0)
        return 0;
    target.savedTerminal = settings;
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (const int error = SetTerminal(target.fd, settings))
        return error;
    target.restoreTerminal = true;
    return 0;
}

int InUse(const Target& target)
{
    return target.kind == TargetKind::CharacterDevice ? code::AccessDenied : code::SharingViolation;
}

int LockFailure(const Target& target, int error)
{
    if (error == EWOULDBLOCK || error == EAGAIN || error == EACCES)
        return InUse(target);
    // Where the file system keeps no locks, the target is used unlocked.
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP ? 0 : CodeForErrno(error);
}

// Others may read the target, nobody else may write it: exclusive locks of
// both kinds programs use, taken before a file is emptied so that a refused
// open changes nothing. A flock and a record lock (fcntl, lockf) do not see
// each other, so the target gets both: a flock, and a write lock over all of
// it that belongs to this open, as the flock does, rather than to the process.
int LockForWriting(const Target& target)
{
    if (flock(target.fd, LOCK_EX | LOCK_NB) != 0)
        return LockFailure(target, errno);
#ifdef F_OFD_SETLK
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(target.fd, F_OFD_SETLK, &whole) != 0)
        return LockFailure(target, errno);
#endif
    return 0;
}

// Serial tools mark a line as theirs with a lock file named after the device
// (LCK..ttyS0), holding their process number as text or as a binary number.
// The line is in use while that process exists; a file naming no process, or
// one that has ended, is a leftover.
bool LockFileNamesALiveProcess(const std::string& device)
{
    const std::string path = lockFolder + "/LCK.." + device;
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char content[32];
    const ssize_t count = read(fd, content, sizeof content - 1);
    close(fd);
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
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A lock file may be named after the name typed (a stable link such as
// /dev/serial/by-id/...) or after the device it leads to.
bool LockFileHolds(const std::string& path)
{
    if (LockFileNamesALiveProcess(LeafOf(path)))
        return true;
    char device[PATH_MAX];
    return realpath(path.c_str(), device) && LeafOf(device) != LeafOf(path) &&
           LockFileNamesALiveProcess(LeafOf(device));
}

// A serial line is one program's at a time, as a COM port is on Windows:
// refused while another program holds it in exclusive mode (which keeps out
// everyone but root) or by a live lock file, and in exclusive mode itself
// until Close.
int TakeLine(Target& target, const std::string& path)
{
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (ioctl(target.fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return code::AccessDenied;
#endif
    if (LockFileHolds(path))
        return code::AccessDenied;
    if (ioctl(target.fd, TIOCEXCL) != 0)
        return CodeForErrno(errno);
    target.releaseExclusive = true;
    return 0;
}

// A target opened by name (path) is locked and emptied; the standard output
// (no path) is the user's to share and is used as it is.
int Prepare(Target& target, const std::string* path)
{
    struct stat info{};
    if (fstat(target.fd, &info) != 0)
        return CodeForErrno(errno);
    target.kind = KindOfMode(info.st_mode);
    if (path) {
        if (const int error = LockForWriting(target))
            return error;
        if (target.kind == TargetKind::DiskFile && ftruncate(target.fd, 0) != 0)
            return CodeForErrno(errno);
        // Opened without delay; writes must block, as the port expects.
        const int flags = fcntl(target.fd, F_GETFL);
        if (flags < 0 || fcntl(target.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return CodeForErrno(errno);
    }
    if (target.kind != TargetKind::CharacterDevice)
        return 0;
    termios settings{};
    if (tcgetattr(target.fd, &settings) != 0)
        return errno == ENOTTY || errno == EINVAL ? 0 : CodeForErrno(errno);
    if (path) {
        if (const int error = TakeLine(target, *path))
            return error;  // another program's line: nothing of it is touched
    }
    target.terminal = true;
    return RawOutput(target, settings);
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

// The network: a TCP connection to a printer.

struct AddressListRelease {
    void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListRelease>;

struct LookUpResult {
    int error = 0;
    int systemError = 0;
    addrinfo* list = nullptr;
};

// getaddrinfo waits for the name server as long as the system's resolver
// settings say, which can be far longer than the limit; a name lookup runs
// on a thread of its own, and is given up on at the deadline. An address
// needs no lookup and is converted here and now.
int LookUp(const NetworkPeer& name, Clock::time_point deadline, AddressList& addresses)
{
    if (NeverResolves(name.host))
        return code::HostNotFound;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | (name.numeric ? AI_NUMERICHOST : 0);
    const std::string service = std::to_string(name.port);
    const auto lookUp = [host = name.host, service, hints] {
        LookUpResult result;
        result.error = getaddrinfo(host.c_str(), service.c_str(), &hints, &result.list);
        result.systemError = errno;
        return result;
    };
    LookUpResult result;
    if (name.numeric) {
        result = lookUp();
    } else {
        const auto discard = [](LookUpResult& late) { AddressList(late.list); };
        switch (CallBefore(deadline, lookUp, discard, result)) {
        case CallOutcome::Done: break;
        case CallOutcome::TimedOut: return code::NameServerNoAnswer;
        case CallOutcome::NoThread: return code::NotEnoughMemory;
        }
    }
    addresses.reset(result.list);
    if (result.error != 0)
        return CodeForResolverError(result.error, result.systemError);
    return addresses ? 0 : code::HostNotFound;
}

// Waits until fd is ready for events or the deadline passes: 0 when ready,
// TimedOut when not.
int WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd ready{fd, events, 0};
        const int count = poll(&ready, 1, MillisecondsLeft(deadline));
        if (count > 0)
            return 0;
        if (count == 0)
            return code::TimedOut;
        if (errno != EINTR)
            return CodeForSocketErrno(errno);
    }
}

// One address, until the deadline. The socket stays non-blocking: no send
// or close may hold the window past its limit either.
int ConnectTo(const addrinfo& address, Clock::time_point deadline, int& fd)
{
    fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return CodeForSocketErrno(errno);
    // The printer gets each statement as it ends, as a serial printer does,
    // not when the system has gathered a larger packet.
    const int on = 1;
    int error = 0;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        error = CodeForSocketErrno(errno);
    } else if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            error = CodeForSocketErrno(errno);
        else if ((error = WaitFor(fd, POLLOUT, deadline)) == 0) {
            int failure = 0;
            socklen_t length = sizeof failure;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
                failure = errno;
            error = failure == 0 ? 0 : CodeForSocketErrno(failure);
        }
    }
    if (error != 0) {
        close(fd);
        fd = -1;
    }
    return error;
}

int Send(Target& target, const unsigned char* bytes, std::size_t count)
{
    Clock::time_point stalledUntil{};
    while (count > 0) {
        // No SIGPIPE: a printer that has gone gives an error, not an end.
        const ssize_t sent = send(target.fd, bytes, count, MSG_NOSIGNAL);
        int error = 0;
        if (sent > 0) {
            bytes += sent;
            count -= static_cast<std::size_t>(sent);
            stalledUntil = {};
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The printer takes no more for now: it gets the limit to take some.
            if (stalledUntil == Clock::time_point{})
                stalledUntil = Clock::now() + NetworkTimeLimit;
            error = WaitFor(target.fd, POLLOUT, stalledUntil);
        } else if (sent < 0 && errno != EINTR) {
            error = CodeForSocketErrno(errno);
        }
        if (error != 0) {
            target.broken = true;
            return error;
        }
    }
    return 0;
}

// Sends the end of the data, then reads (and drops) whatever the printer
// says until it closes its side: a printer closes once it has read all
// there is, so its close, unlike an acknowledgement that its system may
// give for bytes the printer never reads, shows that it took everything.
// The system's count of bytes still unacknowledged then tells a printer
// that read all from one that closed before the last bytes came.
int CloseConnection(const Target& target)
{
    if (target.broken)
        return 0;  // its error was given where it happened
    if (shutdown(target.fd, SHUT_WR) != 0)
        return CodeForSocketErrno(errno);
    const Clock::time_point deadline = Clock::now() + NetworkTimeLimit;
    for (;;) {
        char reply[512];
        const ssize_t got = recv(target.fd, reply, sizeof reply, 0);
        if (got == 0)
            break;
        if (got > 0 || errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return CodeForSocketErrno(errno);
        if (const int error = WaitFor(target.fd, POLLIN, deadline))
            return error;
    }
#ifdef SIOCOUTQ
    int unacknowledged = 0;
    if (ioctl(target.fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0)
        return code::ConnectionReset;
#endif
    return 0;
}

}  // namespace

int OpenForOutput(const PortAddress& address, TargetPtr& target) noexcept
{
    try {
        const std::string& path = address.system;
        // The owner exists before the descriptor does: nothing that can fail
        // stands between the open and the owner that closes it.
        TargetPtr opened(new Target);
        opened->owned = true;
        if (const int error = OpenDescriptor(path, address.kind == PortAddress::Kind::Device, opened->fd))
            return error;
        if (const int error = Prepare(*opened, &path))
            return error;
        target = std::move(opened);
        return 0;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
}

int OpenConnection(const NetworkPeer& name, TargetPtr& target) noexcept
{
    try {
        const Clock::time_point deadline = Clock::now() + NetworkTimeLimit;
        TargetPtr opened(new Target);
        opened->kind = TargetKind::CharacterDevice;
        AddressList addresses;
        if (const int error = LookUp(name, deadline, addresses))
            return error;
        const auto connectTo = [&](const addrinfo& address, Clock::time_point until) {
            return ConnectTo(address, until, opened->fd);
        };
        if (const int error = ConnectInTurn(addresses.get(), deadline, code::HostNotFound, connectTo))
            return error;
        opened->owned = true;
        opened->connection = true;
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
        if (const int error = Prepare(*opened, nullptr))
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
    if (target.connection)
        return Send(target, bytes, count);
    switch (target.kind) {
    case TargetKind::Pipe:
        return WriteToPipe(target.fd, bytes, count);
    case TargetKind::DiskFile:
        return WriteToFile(target.fd, bytes, count);
    default:
        return WriteAll(target.fd, bytes, count);
    }
}

int Release(TargetPtr target) noexcept
{
    if (!target)
        return 0;
    // Every step is taken; the first failure is the one reported.
    int error = 0;
    const auto keep = [&error](int result) {
        if (error == 0)
            error = result;
    };
    if (target->connection)
        keep(CloseConnection(*target));
    if (target->terminal)
        keep(Drain(target->fd));
    if (target->restoreTerminal)
        keep(SetTerminal(target->fd, target->savedTerminal));
    if (target->releaseExclusive && ioctl(target->fd, TIOCNXCL) != 0)
        keep(CodeForErrno(errno));
    if (target->owned && target->fd >= 0 && close(target->fd) != 0 && errno != EINTR)
        keep(CodeForErrno(errno));
    delete target.release();
    return error;
}

}  // namespace rq::os
