// How Linux reads a port name: the names Windows gives its first ports stand
// for the Linux devices, a name counts in bytes, and nothing is ever created
// in /dev or below, however the name leads there.

#include <cctype>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// Where a full path really is: every link on the way followed, as the
// system follows them (as far as a loop of links allows). From a part that
// is not there, or is no folder with more after it, the rest is taken as
// written; a link that leads nowhere, to where it would lead. (The system's
// realpath does the same for a path that is all there, but the preloaded
// library that mocks devices for the tests gets it wrong.)
fs::path Resolved(const std::string& path)
{
    std::vector<std::string> pending;  // the parts still to walk, the next last
    const auto push = [&pending](const std::string& text) {
        for (std::size_t end = text.size(); end > 0;) {
            const std::size_t slash = text.rfind('/', end - 1);
            const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
            pending.push_back(text.substr(start, end - start));
            end = slash == std::string::npos ? 0 : slash;
        }
    };
    push(path);
    std::string real;  // "" for the root
    bool taken = false;  // as written from here on
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            real.erase(real.empty() ? 0 : real.rfind('/'));
            continue;
        }
        const std::string next = real + "/" + part;
        struct stat info{};
        if (taken || lstat(next.c_str(), &info) != 0) {
            taken = true;
            real = next;
            continue;
        }
        if (S_ISLNK(info.st_mode) && links < 40) {
            char target[PATH_MAX];
            const ssize_t length = readlink(next.c_str(), target, sizeof target);
            if (length > 0 && static_cast<std::size_t>(length) < sizeof target) {
                ++links;
                const std::string leads(target, static_cast<std::size_t>(length));
                if (leads[0] == '/')
                    real.clear();
                push(leads);
                continue;
            }
        }
        taken = !S_ISDIR(info.st_mode) && !pending.empty();
        real = next;
    }
    return real.empty() ? "/" : real;
}

// A name of a device in /dev, typed without the folder: a terminal
// (ttyUSB0, ttyS0, ttyACM0), a parallel port or USB printer (lp0, usb/lp0),
// a Bluetooth serial port (rfcomm0) or a serial adapter's lasting name
// (serial/by-id/...).
bool NamesADevice(const std::string& name)
{
    const auto numbered = [&name](std::size_t from) {
        std::size_t end = from;
        while (end < name.size() && std::isalpha(static_cast<unsigned char>(name[end])))
            ++end;
        return end < name.size() && name.find_first_not_of("0123456789", end) == std::string::npos;
    };
    const auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    return (starts("tty") && numbered(3)) || (starts("lp") && numbered(2)) || (starts("usb/lp") && numbered(6)) ||
           (starts("rfcomm") && numbered(6)) || (starts("serial/by-") && name.size() > 10);
}

bool IsFirstPort(const std::string& name)
{
    const PortDeviceName device = ParsePortDeviceName(name.c_str());
    return device.number >= 1 && device.number <= 9;
}

bool HasPortPrefix(const std::string& name)
{
    const auto prefix = [&name](const char* upperCase) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (i >= name.size() || std::toupper(static_cast<unsigned char>(name[i])) != upperCase[i])
                return false;
        }
        return true;
    };
    return prefix("COM") || prefix("LPT");
}

// The port a file's name likely meant (PortAddress::meantPort).
std::string MeantPort(const std::string& typed)
{
    // Spaces or tabs at the end: the name without them, where that is a port.
    const std::size_t end = typed.find_last_not_of(" \t");
    if (end == std::string::npos)
        return {};
    if (end + 1 < typed.size()) {
        const std::string trimmed = typed.substr(0, end + 1);
        return IsFirstPort(trimmed) || trimmed.rfind("/dev/", 0) == 0 ? trimmed : MeantPort(trimmed);
    }
    // COM01: the number without its zeros; COM10 and above: the device after
    // COM9's; the same for LPT.
    if (HasPortPrefix(typed)) {
        const std::size_t first = typed.find_first_not_of('0', 3);
        if (first == std::string::npos)
            return {};
        const std::string unpadded = typed.substr(0, 3) + typed.substr(first);
        const PortDeviceName device = ParsePortDeviceName(unpadded.c_str());
        if (device.number >= 1 && device.number <= 9)
            return first > 3 ? unpadded : std::string();
        if (device.number < 10 || device.number >= 1000000)
            return {};
        return (device.kind == PortDeviceName::Serial ? "/dev/ttyS" : "/dev/lp") + std::to_string(device.number - 1);
    }
    if (typed.rfind("dev/", 0) == 0 && NamesADevice(typed.substr(4)))
        return "/" + typed;
    return NamesADevice(typed) ? "/dev/" + typed : std::string();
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
    const fs::path real = Resolved(full.string());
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
    // A device's name with spaces at its end is another name, and no device.
    const bool spaced = !address.typed.empty() && (address.typed.back() == ' ' || address.typed.back() == '\t');
    if (address.kind == PortAddress::Kind::File || spaced)
        address.meantPort = MeantPort(address.typed);
    if (!exists && inDevices && IsFolder(real.parent_path())) {
        address.refusal = NameRefusal::LandsInDevices;
        address.refusalCode = code::FileNotFound;
    }
}

}  // namespace rq::os
