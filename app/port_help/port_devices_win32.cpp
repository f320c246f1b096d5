#include "port_help/port_devices_win32.h"

#include <windows.h>

#include "port/utf16.h"

namespace rq {

std::string DeviceReached(const PortAddress& address)
{
    constexpr std::string_view deviceNamespace = "\\\\.\\";
    const std::string& path = address.path;
    if (address.kind != PortAddress::Kind::Device || path.size() <= deviceNamespace.size() ||
        path.compare(0, deviceNamespace.size(), deviceNamespace) != 0)
        return {};
    const std::wstring device = WideFromUtf8(path.substr(deviceNamespace.size()));
    // Several targets, each ending in a zero; the one in force comes first.
    std::wstring targets(256, L'\0');
    for (;;) {
        const DWORD length = QueryDosDeviceW(device.c_str(), targets.data(), static_cast<DWORD>(targets.size()));
        if (length > 0)
            return Utf8FromWide(targets.c_str());
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || targets.size() >= 65536)
            return {};
        targets.resize(targets.size() * 4);
    }
}

}  // namespace rq
