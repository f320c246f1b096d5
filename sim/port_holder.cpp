#include "port_holder.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "output.h"

namespace rq::sim {

namespace {

// The socket inodes that listen on the port, from the kernel's tables.
std::set<std::string> ListeningSockets(unsigned port)
{
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const std::size_t colon = local.rfind(':');
            if (state != "0A" || colon == std::string::npos)  // 0A: listening
                continue;
            if (std::stoul(local.substr(colon + 1), nullptr, 16) == port && inode != "0")
                inodes.insert("socket:[" + inode + "]");
        }
    }
    return inodes;
}

}  // namespace

std::string ListeningProgram(unsigned port)
{
    const std::set<std::string> sockets = ListeningSockets(port);
    if (sockets.empty())
        return {};
    DIR* processes = opendir("/proc");
    if (!processes)
        return {};
    std::string found;
    while (const dirent* process = readdir(processes)) {
        const std::string pid = process->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string fds = "/proc/" + pid + "/fd";
        DIR* descriptors = opendir(fds.c_str());
        if (!descriptors)
            continue;
        bool holds = false;
        while (const dirent* fd = readdir(descriptors)) {
            char target[64];
            const ssize_t length = readlink((fds + "/" + fd->d_name).c_str(), target, sizeof target - 1);
            if (length > 0 && sockets.count(std::string(target, static_cast<std::size_t>(length)))) {
                holds = true;
                break;
            }
        }
        closedir(descriptors);
        if (holds) {
            std::ifstream comm("/proc/" + pid + "/comm");
            std::string name;
            std::getline(comm, name);
            found = Printable(name) + " (pid " + pid + ")";
            break;
        }
    }
    closedir(processes);
    return found;
}

}  // namespace rq::sim
