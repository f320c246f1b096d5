#include "virtual_port.h"

#include "output.h"
#include "port_holder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <climits>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace rq::sim {

namespace {

[[noreturn]] void Fail(const std::string& what, int error)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// Reads what is waiting on our own open of the terminal side: the answers
// no program read. A poll first takes in what the pseudo-terminal still
// passes on to the line, which a count or a flush alone would miss.
std::size_t DropUnread(int terminal)
{
    std::size_t dropped = 0;
    char bytes[256];
    for (pollfd ready{terminal, POLLIN, 0}; poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;) {
        const ssize_t got = read(terminal, bytes, sizeof bytes);
        if (got <= 0)
            break;
        dropped += static_cast<std::size_t>(got);
    }
    return dropped;
}

bool Exclusive(int terminal)
{
    int exclusive = 0;
    return ioctl(terminal, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// A write lock of another open of the line, such as the tool holds for as
// long as it has the line in exclusive mode.
bool HeldByAWriteLock(int terminal)
{
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(terminal, F_OFD_GETLK, &whole) != 0 || whole.l_type != F_UNLCK;
}

}  // namespace

VirtualPort::VirtualPort()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        Fail("não foi possível criar o pseudoterminal", errno);
    try {
        if (grantpt(master_) != 0 || unlockpt(master_) != 0)
            Fail("não foi possível liberar o pseudoterminal", errno);
        char name[128];
        if (const int error = ptsname_r(master_, name, sizeof name))
            Fail("pseudoterminal sem nome", error);
        deviceName_ = name;
        // Held open for as long as we run: while no one else has the terminal
        // side open, as between two of the tool's actions, the master would
        // otherwise read EIO. No lock is taken, as the tool locks it itself.
        terminal_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_ < 0)
            Fail("não foi possível abrir " + deviceName_, errno);
        // Bytes must arrive as they were written, whoever writes them: no LF
        // to CR LF on output, no echo, nothing held back.
        termios settings{};
        if (tcgetattr(terminal_, &settings) != 0)
            Fail("não foi possível ler a configuração de " + deviceName_, errno);
        cfmakeraw(&settings);
        if (tcsetattr(terminal_, TCSANOW, &settings) != 0)
            Fail("não foi possível configurar " + deviceName_, errno);
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
            Fail("não foi possível configurar o pseudoterminal", errno);
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_ < 0 || inotify_add_watch(watch_, name, IN_OPEN | IN_CLOSE) < 0)
            Fail("não foi possível acompanhar " + deviceName_, errno);
    } catch (...) {
        if (watch_ >= 0)
            close(watch_);
        if (terminal_ >= 0)
            close(terminal_);
        close(master_);
        throw;
    }
}

VirtualPort::~VirtualPort()
{
    close(watch_);
    close(terminal_);
    close(master_);
}

void VirtualPort::ReadEvents()
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t length = read(watch_, events, sizeof events);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_OPEN) != 0)
                ++opened_;
            if ((event->mask & IN_CLOSE) != 0) {
                opened_ = std::max(opened_ - 1, 0);
                closed_ = true;
                left_ = left_ || opened_ == 0;
            }
            // Events lost: someone may have it open.
            if ((event->mask & IN_Q_OVERFLOW) != 0)
                opened_ = std::max(opened_, 1);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

VirtualPort::Closes VirtualPort::TakeCloses()
{
    // All of them, before the data that came after them is read: whether
    // anyone is there to answer depends on it.
    ReadEvents();
    Closes closes;
    if (!closed_)
        return closes;
    closed_ = false;
    if (left_) {
        left_ = false;
        closes.discarded = DropUnread(terminal_);
    }
    // On, nobody holding the line, and on still: not the mode of a tool
    // that ended its action meanwhile. (One that takes the line in the
    // moment between the last look and the undoing does its action without
    // the mode.)
    if (!Exclusive(terminal_) || HeldByAWriteLock(terminal_) || !Exclusive(terminal_))
        return closes;
    closes.released = ioctl(terminal_, TIOCNXCL) == 0;
    return closes;
}

void VirtualPort::Answer(const std::string& bytes)
{
    ReadEvents();
    if (opened_ > 0 && !bytes.empty() && write(master_, bytes.data(), bytes.size()) < 0) {
        // A line that takes no more loses the answer, as a full one does.
    }
}

namespace {

// The address and port of a socket address, as a tool's port name takes
// them: A.B.C.D:PORT or [IPV6]:PORT.
std::string AddressText(const sockaddr* address, socklen_t length)
{
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    return address->sa_family == AF_INET6 ? "[" + std::string(host) + "]:" + port : std::string(host) + ":" + port;
}

// What a failure to listen means, and what to do.
std::string ListenFailure(int error, unsigned port, const std::string& host)
{
    switch (error) {
    case EADDRINUSE: {
        const std::string holder = ListeningProgram(port);
        return "a porta " + std::to_string(port) + " já está em uso por " +
               (holder.empty() ? "outro programa (o sistema não diz qual)" : holder) +
               "; encerre-o, ou escolha outra porta com --tcp (0 escolhe uma livre)";
    }
    case EACCES:
        return "as portas abaixo de 1024 só abrem como root; escolha uma de 1024 em diante com --tcp, como 9100";
    case EADDRNOTAVAIL:
        return Printable(host) + " não é um endereço deste computador; use 127.0.0.1, 0.0.0.0 para a rede "
                                 "toda, ou um dos endereços que \"ip address\" mostra";
    default:
        return std::strerror(error);
    }
}

}  // namespace

bool NetworkPort::ParseListenAddress(const std::string& address, std::string& host, std::string& port)
{
    const std::size_t colon = address.rfind(':');
    host = colon == std::string::npos ? "127.0.0.1" : address.substr(0, colon);
    port = colon == std::string::npos ? address : address.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.empty() || host.find_first_of("[]: ") != std::string::npos)
        return false;
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoul(port) <= 65535;
}

NetworkPort::NetworkPort(const std::string& address)
{
    std::string host;
    std::string port;
    if (!ParseListenAddress(address, host, port))
        throw std::runtime_error("endereço inválido: " + address);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string failed = "não foi possível escutar em " + address + ": ";
    if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found)) {
        throw std::runtime_error(failed + "o nome " + Printable(host) + " não foi encontrado (" + gai_strerror(error) +
                                 "); use um endereço, como 127.0.0.1, ou 0.0.0.0 para a rede toda");
    }
    int error = 0;
    for (const addrinfo* candidate = found; candidate && listener_ < 0; candidate = candidate->ai_next) {
        listener_ = socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
        if (listener_ < 0) {
            error = errno;
            continue;
        }
        // Started again at once, it takes the same port back.
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(listener_, candidate->ai_addr, candidate->ai_addrlen) != 0 || listen(listener_, 8) != 0) {
            error = errno;
            close(listener_);
            listener_ = -1;
        }
    }
    freeaddrinfo(found);
    if (listener_ < 0)
        throw std::runtime_error(failed + ListenFailure(error, static_cast<unsigned>(std::stoul(port)), host));
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    name_ = "tcp://" + AddressText(reinterpret_cast<sockaddr*>(&bound), length);
}

NetworkPort::~NetworkPort()
{
    if (connection_ >= 0)
        close(connection_);
    close(listener_);
}

bool NetworkPort::Accept(std::string& from)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    connection_ = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (connection_ < 0)
        return false;
    from = AddressText(reinterpret_cast<sockaddr*>(&peer), length);
    lastHeard_ = std::chrono::steady_clock::now();
    return true;
}

void NetworkPort::Answer(const std::string& bytes)
{
    if (connection_ >= 0 && !bytes.empty() && send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
        // A connection that takes no more loses the answer; its end is read soon.
    }
}

void NetworkPort::Close()
{
    if (connection_ >= 0)
        close(connection_);
    connection_ = -1;
}

bool NetworkPort::Read(std::string& bytes, std::string& failure)
{
    char chunk[4096];
    const ssize_t count = recv(connection_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (count > 0) {
        bytes.assign(chunk, static_cast<std::size_t>(count));
        lastHeard_ = std::chrono::steady_clock::now();
        return true;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        bytes.clear();
        return true;
    }
    failure = count < 0 ? std::strerror(errno) : "";
    // Everything has been read: closing tells the tool that the printer
    // has it all.
    close(connection_);
    connection_ = -1;
    return false;
}

namespace {

std::string ReadLink(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

// What stands in the way of the link, and what to do.
std::string LinkFailure(int error, const std::string& path)
{
    const std::string other = "escolha outro caminho com --link";
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info{};
    switch (error) {
    case EEXIST: {
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return "já existe um arquivo com esse nome; " + other;
        const std::string target = ReadLink(path);
        const std::string shown = Printable(target);
        if (target.rfind("/dev/pts/", 0) == 0 && stat(target.c_str(), &info) != 0)
            return "já existe um link com esse nome, deixado por um rq4700-sim que não terminou (aponta para " + shown +
                   ", que não existe mais); remova-o (rm " + Printable(path) + ") ou " + other;
        if (target.rfind("/dev/pts/", 0) == 0)
            return "já existe um link com esse nome, que aponta para " + shown +
                   " (de outro rq4700-sim ligado?); se nenhum o usa, remova-o (rm " + Printable(path) + "), ou " + other;
        return "já existe um link com esse nome (aponta para " + shown + "); " + other;
    }
    case ENOENT:
    case ENOTDIR:
        return "a pasta " + Printable(folder) + " não existe; crie-a ou " + other;
    case EACCES:
    case EPERM:
    case EROFS:
        return "a pasta " + Printable(folder) + " não aceita gravação; " + other + ", como /tmp/rq4700";
    default:
        return std::strerror(error);
    }
}

}  // namespace

DeviceLink::DeviceLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target))
{
    if (symlink(target_.c_str(), path_.c_str()) != 0)
        throw std::runtime_error("não foi possível criar o link " + path_ + ": " + LinkFailure(errno, path_));
}

DeviceLink::~DeviceLink()
{
    std::vector<char> leadsTo(target_.size() + 2);
    const ssize_t length = readlink(path_.c_str(), leadsTo.data(), leadsTo.size());
    if (length >= 0 && std::string(leadsTo.data(), static_cast<std::size_t>(length)) == target_)
        unlink(path_.c_str());
}

}  // namespace rq::sim
