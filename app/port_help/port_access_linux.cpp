#include "port_help/port_access_linux.h"

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// A name of the system's user or group database, by its number; the
// number itself where the database has no name for it.
template <typename Entry, typename Id, typename Lookup>
std::string NameOf(Id id, Lookup lookup, char* Entry::*name)
{
    std::vector<char> buffer(4096);
    Entry entry{};
    Entry* found = nullptr;
    while (lookup(id, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found && found->*name ? std::string(found->*name) : std::to_string(id);
}

// A pseudo-terminal's side that programs open as a port (/dev/pts/N): the
// device numbers Linux gives them.
bool IsPseudoTerminal(const struct stat& info)
{
    return S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

}  // namespace

bool IsPortGroup(std::string_view group) { return group == "dialout" || group == "uucp" || group == "lp"; }

PortAccess AccessOf(const std::string& path)
{
    PortAccess result;
    if (access(path.c_str(), W_OK) == 0 || (errno != EACCES && errno != EROFS && errno != EPERM))
        return result;
    const bool readOnlyFileSystem = errno == EROFS;
    result.writable = false;
    struct stat info{};
    if (readOnlyFileSystem || stat(path.c_str(), &info) != 0)
        return result;
    if ((info.st_mode & S_IWGRP) != 0 && !InGroup(info.st_gid)) {
        const std::string name = NameOf<group>(info.st_gid, getgrgid_r, &group::gr_name);
        if (IsPortGroup(name))
            result.group = name;
    }
    return result;
}

std::string OtherUsersTerminal(const std::string& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 || !IsPseudoTerminal(info) || info.st_uid == geteuid())
        return {};
    return NameOf<passwd>(info.st_uid, getpwuid_r, &passwd::pw_name);
}

}  // namespace rq
