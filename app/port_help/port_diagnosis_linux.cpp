// The facts of a port name on Linux: what the name leads to, as stat and
// readlink tell; who holds it, from /proc (every process's open descriptors
// that we may read, and /proc/locks, which names the holder of every lock,
// other users' too); whether the user may write it. Nothing is opened but
// /proc.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "port/error_codes.h"
#include "port_help/port_access_linux.h"
#include "port_help/port_diagnosis.h"

namespace rq {

namespace {

namespace fs = std::filesystem;

bool SameTarget(const struct stat& a, const struct stat& b)
{
    // Two nodes of one device are the same port; a file is its inode.
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode))
        return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool HasOpen(const std::string& process, const struct stat& target)
{
    const std::string folder = "/proc/" + process + "/fd";
    DIR* descriptors = opendir(folder.c_str());
    if (!descriptors)
        return false;  // another user's process: /proc/locks may still name it
    bool found = false;
    while (const dirent* entry = readdir(descriptors)) {
        struct stat info{};
        if (entry->d_name[0] != '.' && stat((folder + "/" + entry->d_name).c_str(), &info) == 0 &&
            SameTarget(info, target)) {
            found = true;
            break;
        }
    }
    closedir(descriptors);
    return found;
}

// A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:19:5 0 EOF",
// the device in hexadecimal, the inode in decimal; "->" marks a waiter.
void AddLockHolders(const struct stat& target, std::set<long>& processes)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advice, mode, where;
        long process = 0;
        if (!(fields >> number >> kind) || kind == "->" ||
            !(fields >> advice >> mode >> process >> where) || process <= 0)
            continue;
        unsigned int deviceMajor = 0, deviceMinor = 0;
        unsigned long inode = 0;
        char colon1 = 0, colon2 = 0;
        std::istringstream device(where);
        if ((device >> std::hex >> deviceMajor >> colon1 >> deviceMinor >> colon2 >> std::dec >> inode) &&
            deviceMajor == major(target.st_dev) && deviceMinor == minor(target.st_dev) &&
            inode == target.st_ino)
            processes.insert(process);
    }
}

std::string ProgramName(long process)
{
    std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "?" : name;
}

std::vector<PortHolder> HoldersOf(const std::string& path)
{
    struct stat target{};
    if (stat(path.c_str(), &target) != 0)
        return {};
    std::set<long> processes;
    const long self = static_cast<long>(getpid());
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long process = std::strtol(entry->d_name, &end, 10);
            if (process > 0 && *end == '\0' && process != self && HasOpen(entry->d_name, target))
                processes.insert(process);
        }
        closedir(proc);
    }
    AddLockHolders(target, processes);
    processes.erase(self);
    std::vector<PortHolder> holders;
    for (const long process : processes)
        holders.push_back({ProgramName(process), process});
    return holders;
}

}  // namespace

void AddSystemFacts(const PortFailure& failure, const PortLookup& lookup, PortFacts& facts)
{
    const PortAddress& address = failure.address;
    const int code = failure.code;
    if (address.kind == PortAddress::Kind::PrintQueue) {
        facts.cups = true;
        return;
    }
    if (address.refusal == NameRefusal::TooLong)
        facts.tooLong = std::to_string(LongestPortName) + " bytes";
    if (address.refusal == NameRefusal::ZeroByte)
        return;
    struct stat info{};
    facts.exists = facts.exists || stat(address.system.c_str(), &info) == 0;
    facts.folder = facts.exists && S_ISDIR(info.st_mode);
    if (!facts.exists)
        facts.parentFolder = fs::path(address.path).parent_path().string();

    if (code == code::AccessDenied)
        facts.access = AccessOf(facts.exists ? address.system : facts.parentFolder);
    if (!facts.access.writable && facts.access.group.empty() && facts.exists)
        facts.terminalOwner = OtherUsersTerminal(address.system);
    if ((code == code::AccessDenied || code == code::SharingViolation) && facts.exists)
        facts.holders = HoldersOf(address.system);
    if (!facts.lockFile.empty())
        facts.lockHolder.program = ProgramName(facts.lockHolder.process);
    if (facts.target == PortFacts::Target::Device && (code == code::FileNotFound || code == code::PathNotFound) &&
        lookup)
        facts.present = lookup();
}

}  // namespace rq
