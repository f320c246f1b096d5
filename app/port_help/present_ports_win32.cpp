// The ports present, as Windows' device set-up knows them: the devices of
// the Ports class (COM and LPT) that are present now, by the name each one's
// driver gave it, with their friendly names and makers. Serial ports that
// some drivers register only in the system's table of serial devices
// (HARDWARE\DEVICEMAP\SERIALCOMM: virtual ports, and every serial port under
// Wine, which sets up no devices) come from that table. Nothing is opened.

#include <algorithm>
#include <iterator>
#include <memory>
#include <type_traits>

#include <windows.h>

#include <initguid.h>  // GUID_DEVCLASS_PORTS defined here, not imported

#include <devguid.h>
#include <setupapi.h>

#include "port/port_address.h"
#include "port/utf16.h"
#include "port_help/present_ports.h"

namespace rq {

namespace {

struct DeviceSetRelease {
    void operator()(HDEVINFO set) const noexcept { SetupDiDestroyDeviceInfoList(set); }
};
using DeviceSet = std::unique_ptr<std::remove_pointer_t<HDEVINFO>, DeviceSetRelease>;

struct KeyRelease {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyRelease>;

// A string value, whatever its length; empty when there is none.
std::wstring StringValue(HKEY key, const wchar_t* name)
{
    std::wstring value(64, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
        if (result == ERROR_MORE_DATA) {
            value.resize(size / sizeof(wchar_t) + 1);
            continue;
        }
        if (result != ERROR_SUCCESS || type != REG_SZ)
            return {};
        value.resize(size / sizeof(wchar_t));
        return value.c_str();  // without the terminator the value may or may not hold
    }
    return {};
}

std::wstring DeviceText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property)
{
    std::wstring text(128, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, reinterpret_cast<BYTE*>(text.data()),
                                              static_cast<DWORD>(text.size() * sizeof(wchar_t)), &size))
            return type == REG_SZ ? std::wstring(text.c_str()) : std::wstring();
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return {};
        text.resize(size / sizeof(wchar_t) + 1);
    }
    return {};
}

bool SameName(std::wstring_view a, std::wstring_view b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool Holds(std::wstring_view text, std::wstring_view part)
{
    for (std::size_t at = 0; part.size() <= text.size() && at <= text.size() - part.size(); ++at) {
        if (SameName(text.substr(at, part.size()), part))
            return true;
    }
    return false;
}

// The name as it would be typed: a port Windows knows by its name alone
// (COM1, and COM12, which the channel hands on as \\.\COM12) as it is, any
// other device's name under "\\.\", or it would name a file.
std::string TypedName(const std::wstring& portName)
{
    const std::string name = Utf8FromWide(portName);
    return ReadPortName(name).kind == PortAddress::Kind::Device ? name : "\\\\.\\" + name;
}

// "USB Serial Port (FTDI)" from "USB Serial Port (COM7)" made by "FTDI". A
// maker in parentheses, "(Standard port types)", is Windows' word for none,
// and one the name already holds is not said twice.
std::string Description(const std::wstring& friendlyName, const std::wstring& maker, const std::wstring& portName)
{
    std::wstring description = friendlyName;
    const std::wstring suffix = L" (" + portName + L")";
    if (description.size() > suffix.size() &&
        SameName(std::wstring_view(description).substr(description.size() - suffix.size()), suffix))
        description.resize(description.size() - suffix.size());
    if (!maker.empty() && maker.front() != L'(' && !Holds(description, maker))
        description += (description.empty() ? L"" : L" ") + (L"(" + maker + L")");
    return Utf8FromWide(description);
}

// False when the device set-up did not answer at all.
bool AddSetUpPorts(std::vector<PresentPort>& ports)
{
    const HDEVINFO found = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (found == INVALID_HANDLE_VALUE)
        return false;
    const DeviceSet set(found);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set.get(), index, &device); ++index) {
        const HKEY opened = SetupDiOpenDevRegKey(set.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
        if (opened == INVALID_HANDLE_VALUE)
            continue;
        const Key key(opened);
        const std::wstring portName = StringValue(key.get(), L"PortName");
        if (portName.empty())
            continue;  // nothing to type
        std::wstring name = DeviceText(set.get(), device, SPDRP_FRIENDLYNAME);
        if (name.empty())
            name = DeviceText(set.get(), device, SPDRP_DEVICEDESC);
        ports.push_back(
            {TypedName(portName), Description(name, DeviceText(set.get(), device, SPDRP_MFG), portName), {}});
    }
    return true;
}

// Its values are the devices' names ("\Device\Serial0"), their data the
// ports' ("COM1").
void AddSerialDeviceMap(std::vector<PresentPort>& ports)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
        return;
    const Key key(opened);
    for (DWORD index = 0;; ++index) {
        wchar_t device[256];
        DWORD deviceLength = static_cast<DWORD>(std::size(device));
        wchar_t port[256];
        DWORD portSize = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(key.get(), index, device, &deviceLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(port), &portSize);
        if (result == ERROR_MORE_DATA)
            continue;  // no port's name is that long
        if (result != ERROR_SUCCESS)
            return;
        port[portSize / sizeof(wchar_t)] = L'\0';
        if (type != REG_SZ || port[0] == L'\0')
            continue;
        const std::string name = TypedName(port);
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const PresentPort& present) {
            return SameName(WideFromUtf8(present.name), WideFromUtf8(name));
        });
        if (!listed)
            ports.push_back({name, "porta serial (" + Utf8FromWide(device) + ")", {}});
    }
}

}  // namespace

// The table of serial devices is missing where there are none: that is no
// failure. The print queues come after the ports, whatever the devices
// answered.
bool LookUpPresentPorts(std::vector<PresentPort>& ports)
{
    ports.clear();
    const bool answered = AddSetUpPorts(ports);
    AddSerialDeviceMap(ports);
    std::sort(ports.begin(), ports.end(),
              [](const PresentPort& a, const PresentPort& b) { return NameOrder(a.name, b.name); });
    AddPrintQueues(ports);
    return answered;
}

}  // namespace rq
