#include "silent_name_server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include "targets.h"

namespace rq::test {

namespace {

// What the child could not do, in a line starting with this mark, instead
// of body's text.
const std::string cannot = "cannot: ";

bool WriteWhole(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// Namespaces of the child's own: directly as root, else as root of a user
// namespace of its own, mapped to the user.
bool OwnNamespaces()
{
    constexpr int own = CLONE_NEWNS | CLONE_NEWNET;
    if (geteuid() == 0)
        return unshare(own) == 0;
    const std::string uid = std::to_string(geteuid());
    const std::string gid = std::to_string(getegid());
    return unshare(CLONE_NEWUSER | own) == 0 && WriteWhole("/proc/self/setgroups", "deny") &&
           WriteWhole("/proc/self/uid_map", "0 " + uid + " 1") && WriteWhole("/proc/self/gid_map", "0 " + gid + " 1");
}

bool LoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

// The name server's socket, left open for the child's life; nobody reads it.
bool SilentServer()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Cover(const std::string& file, const std::string& over)
{
    return mount(file.c_str(), over.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

std::string Prepared(const TempDir& dir)
{
    if (!OwnNamespaces())
        return cannot + "no namespaces of its own (" + std::strerror(errno) + ")";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return cannot + "no mounts of its own (" + std::strerror(errno) + ")";
    if (!LoopbackUp() || !SilentServer())
        return cannot + "no name server on its loopback (" + std::strerror(errno) + ")";
    const std::string resolver = dir / "resolv.conf";
    const std::string switches = dir / "nsswitch.conf";
    if (!WriteWhole(resolver, "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n") ||
        !WriteWhole(switches, "hosts: files dns\n") || !Cover(resolver, "/etc/resolv.conf") ||
        !Cover(switches, "/etc/nsswitch.conf"))
        return cannot + "no resolver settings of its own (" + std::strerror(errno) + ")";
    return {};
}

}  // namespace

std::string AnswerWithSilentNameServer(const std::function<std::string()>& body, std::string& notHere)
{
    const TempDir dir;
    std::string answer = AnswerFromChild([&] {
        const std::string problem = Prepared(dir);
        return problem.empty() ? body() : problem;
    });
    if (answer.rfind(cannot, 0) == 0) {
        notHere = answer.substr(cannot.size());
        return {};
    }
    return answer;
}

}  // namespace rq::test
