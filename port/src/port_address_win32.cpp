// How Windows reads a port name: in UTF-16 units, and as a device wherever
// the system's full path of it is one ("\\.\COM1" for COM1.txt or x\COM1 on
// the versions that read them so), with COM10 and above under "\\.\".

#include <string>

#include <windows.h>

#include "device_names.h"
#include "port/utf16.h"
#include "port_address_system.h"

namespace rq::os {

namespace {

constexpr std::wstring_view DeviceNamespace = L"\\\\.\\";

// The full path Windows makes of a name (GetFullPathNameW); the name itself
// when it makes none.
std::wstring FullPathOf(const std::wstring& name)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return name;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the size it needs, its terminator included
    }
}

}  // namespace

bool NameLength(std::string_view name, std::size_t& length)
{
    std::u16string units;
    if (!StrictUtf16FromUtf8(name, units))
        return false;
    length = units.size();
    return true;
}

void Locate(PortAddress& address)
{
    const std::string& typed = address.typed;
    address.system = typed;
    // COM10 and above, LPT10 and above: Windows knows them as devices only
    // under "\\.\"; without it the port would silently become a file of that
    // name. The colon Windows allows after a port's name has no place there.
    const PortDeviceName port = ParsePortDeviceName(typed.c_str());
    if (port.number >= 10) {
        address.kind = PortAddress::Kind::Device;
        address.system = "\\\\.\\" + typed.substr(0, typed.size() - (port.colon ? 1 : 0));
        address.path = address.system;
        return;
    }
    if (NamesDeviceNamespace(typed.c_str())) {
        address.kind = PortAddress::Kind::Device;
        address.path = typed;
        return;
    }
    const std::wstring full = FullPathOf(WideFromUtf8(typed));
    address.path = Utf8FromWide(full);
    if (full.size() <= DeviceNamespace.size() || full.compare(0, DeviceNamespace.size(), DeviceNamespace) != 0) {
        address.kind = PortAddress::Kind::File;
        return;
    }
    // A device: its own name (COM1, NUL, COM1:) goes as typed, any other
    // (COM1.txt, x\COM1) as the device it reaches.
    address.kind = PortAddress::Kind::Device;
    const std::string own = !typed.empty() && typed.back() == ':' ? typed.substr(0, typed.size() - 1) : typed;
    if (own != address.path.substr(DeviceNamespace.size()))
        address.system = address.path;
}

}  // namespace rq::os
