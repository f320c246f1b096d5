// How Linux reads a port name: the names Windows gives its first ports stand
// for the Linux devices, a name counts in bytes, and nothing is ever created
// in /dev or below, however the name leads there.

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "device_names.h"
#include "port/error_codes.h"
#include "port_address_system.h"

namespace rq::os {

namespace {

namespace fs = std::filesystem;

// The names Windows gives the first nine serial and parallel ports, exactly
// as it knows them (no spaces, nothing appended but the colon it allows),
// open their Linux devices.
std::string SystemName(const std::string& typed)
{
    const PortDeviceName device = ParsePortDeviceName(typed.c_str());
    if (device.number < 1 || device.number > 9)
        return typed;
    const char index = static_cast<char>('0' + device.number - 1);
    return device.kind == PortDeviceName::Serial ? std::string("/dev/ttyS") + index : std::string("/dev/lp") + index;
}

// Without a final slash, which names nothing more.
fs::path Normal(const fs::path& path)
{
    const fs::path normal = path.lexically_normal();
    return normal.has_relative_path() && normal.filename().empty() ? normal.parent_path() : normal;
}

// Where path really is, every link on the way followed (as far as a loop of
// links allows). A part that is not there, and what comes after it, are
// taken as written; a link that leads nowhere, to where it would lead.
fs::path Resolved(const fs::path& path, int links = 0)
{
    char real[PATH_MAX];
    if (realpath(path.c_str(), real))
        return real;
    if (!path.has_relative_path())
        return path;
    const fs::path folder = Resolved(path.parent_path(), links);
    struct stat info{};
    char target[PATH_MAX];
    if (links < 40 && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0) {
            const fs::path leads(std::string(target, static_cast<std::size_t>(length)));
            return Resolved(leads.is_absolute() ? leads : folder / leads, links + 1);
        }
    }
    return Normal(folder / path.filename());
}

bool InDevices(const std::string& path) { return path == "/dev" || path.compare(0, 5, "/dev/") == 0; }

bool IsFolder(const fs::path& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool NameLength(std::string_view name, std::size_t& length)
{
    length = name.size();
    return true;
}

void Locate(PortAddress& address)
{
    address.system = SystemName(address.typed);
    std::error_code error;
    fs::path full(address.system);
    if (full.is_relative()) {
        const fs::path here = fs::current_path(error);
        if (!error)
            full = here / full;
    }
    const fs::path path = Normal(full);
    const fs::path real = Resolved(full);
    address.path = path.string();

    struct stat info{};
    struct stat link{};
    const bool exists = stat(address.system.c_str(), &info) == 0;
    const bool isLink = lstat(address.system.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    const bool inDevices = InDevices(real.string());
    // Where a link leads is told of the name that is one, and of any name
    // that a link on the way takes into /dev.
    if (real != path && (isLink || (inDevices && !InDevices(address.path))))
        address.leadsTo = real.string();
    const bool node = exists && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
    address.kind = inDevices || node ? PortAddress::Kind::Device : PortAddress::Kind::File;
    if (!exists && inDevices && IsFolder(real.parent_path())) {
        address.refusal = NameRefusal::LandsInDevices;
        address.refusalCode = code::FileNotFound;
    }
}

}  // namespace rq::os
