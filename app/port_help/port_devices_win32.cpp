#include "port_help/port_devices_win32.h"

#include <windows.h>

#include "port/port_name.h"
#include "utf8_text.h"

namespace rq {

namespace {

constexpr std::wstring_view DeviceNamespace = L"\\\\.\\";

// The name after "\\.\" of the full path Windows makes of name, or empty
// when it makes a file of it.
std::wstring DeviceNameOf(std::string_view name)
{
    const std::wstring full = FullPathOf(Utf16FromUtf8(SystemPortName(name)));
    if (full.size() <= DeviceNamespace.size() || full.compare(0, DeviceNamespace.size(), DeviceNamespace) != 0)
        return {};
    return full.substr(DeviceNamespace.size());
}

}  // namespace

std::wstring Utf16FromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text)
{
    return Utf8FromUtf16({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

std::wstring FullPathOf(std::wstring_view name)
{
    const std::wstring path(name);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the size it needs, its terminator included
    }
}

std::string DeviceReached(std::string_view name)
{
    const std::wstring device = DeviceNameOf(name);
    if (device.empty())
        return {};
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

bool NamesSystemDevice(std::string_view name) { return !DeviceNameOf(name).empty(); }

}  // namespace rq
