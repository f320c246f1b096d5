#include "port_help/port_access_linux.h"

#include <cerrno>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rq {

namespace {

bool InGroup(gid_t group)
{
    if (group == getgid() || group == getegid())
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int listed = getgroups(count, groups.data());
    for (int i = 0; i < listed; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    }
    return false;
}

std::string GroupName(gid_t id)
{
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    while (getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found && found->gr_name ? found->gr_name : "";
}

}  // namespace

PortAccess AccessOf(const std::string& path)
{
    PortAccess result;
    if (access(path.c_str(), W_OK) == 0 || (errno != EACCES && errno != EROFS && errno != EPERM))
        return result;
    const bool readOnlyFileSystem = errno == EROFS;
    result.writable = false;
    struct stat info{};
    if (!readOnlyFileSystem && stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWGRP) != 0 &&
        info.st_gid != 0 && !InGroup(info.st_gid))
        result.group = GroupName(info.st_gid);
    return result;
}

}  // namespace rq
