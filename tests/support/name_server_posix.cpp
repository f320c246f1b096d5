#include "name_server.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <arpa/inet.h>
#include <dirent.h>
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

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

// An ordinary user becomes root of a user namespace of its own, mapped to
// itself, which may then make the others.
std::string EnterNamespaces()
{
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) == 0)
        return {};
    const uid_t user = getuid();
    const gid_t group = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0)
        return Failed("unshare");
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(group) + " 1"))
        return Failed("the user namespace's map");
    return {};
}

std::string BringLoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failed("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    close(fd);
    return up ? std::string() : Failed("bring lo up");
}

// Bound, and never read: a query waits there for an answer that never comes.
std::string StartSilentNameServer()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Failed("bind 127.0.0.1:53");
    return {};  // open until the child ends
}

constexpr const char* nameSettings = "hosts: files dns\n";

// The child's files, for RenewNameSettings.
std::string filesFolder;

std::string SetUp(const TempDir& files, const std::string& hosts, int resolverTimeout)
{
    filesFolder = files.Path();
    if (std::string problem = EnterNamespaces(); !problem.empty())
        return noNamespace + problem;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return noNamespace + Failed("make / private");
    const struct {
        const char* name;
        std::string text;
    } own[] = {
        {"resolv.conf",
         "nameserver 127.0.0.1\noptions timeout:" + std::to_string(resolverTimeout) + " attempts:1\n"},
        {"hosts", hosts},
        {"nsswitch.conf", nameSettings},
    };
    for (const auto& file : own) {
        const std::string path = files / file.name;
        const std::string system = std::string("/etc/") + file.name;
        if (!WriteText(path, file.text))
            return Failed("write " + path);
        if (mount(path.c_str(), system.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return noNamespace + Failed("bind " + system);
    }
    if (std::string problem = BringLoopbackUp(); !problem.empty())
        return noNamespace + problem;
    return StartSilentNameServer();
}

}  // namespace

std::string AnswerWithSilentNameServer(const std::string& hosts, int resolverTimeout,
                                       const std::function<std::string()>& body)
{
    const TempDir files;
    return AnswerFromChild([&]() -> std::string {
        if (std::string problem = SetUp(files, hosts, resolverTimeout); !problem.empty())
            return problem;
        return body();
    });
}

bool RenewNameSettings()
{
    const std::string path = filesFolder + "/nsswitch.conf.renewed";
    return !filesFolder.empty() && WriteText(path, nameSettings) &&
           mount(path.c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) == 0;
}

int ThreadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

}  // namespace rq::test
