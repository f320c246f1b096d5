#include "system_ports.h"

#include <algorithm>
#include <stdexcept>

#include <windows.h>

#include <initguid.h>  // GUID_DEVCLASS_PORTS defined here

#include <devguid.h>
#include <setupapi.h>

#include "port_help/present_ports.h"
#include "win32_window.h"

namespace rq::test {

namespace {

bool IsPortName(const std::wstring& name)
{
    const std::wstring prefix = name.substr(0, 3);
    return (prefix == L"COM" || prefix == L"LPT") && name.size() > 3 &&
           name.find_first_not_of(L"0123456789", 3) == std::wstring::npos;
}

std::wstring Target(const std::wstring& name)
{
    wchar_t target[1024] = {};
    return QueryDosDeviceW(name.c_str(), target, 1024) ? target : L"";
}

constexpr wchar_t FakeEnumerator[] = L"ROOT\\RQ4700_TESTE\\";
constexpr wchar_t SerialMap[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

struct FakeDevice {
    const wchar_t* friendlyName;  // nullptr: the driver gave none
    const wchar_t* description;
    const wchar_t* maker;
    const wchar_t* portName;  // nullptr: none
};

// As Windows' own drivers and the common adapters' set them up.
const FakeDevice fakeDevices[] = {
    {L"USB Serial Port (COM7)", L"USB Serial Port", L"FTDI", L"COM7"},
    {L"Printer Port (LPT1)", L"Printer Port", L"(Standard port types)", L"LPT1"},
    {L"Prolific USB-to-Serial Comm Port (COM12)", L"Prolific USB-to-Serial Comm Port", L"Prolific", L"COM12"},
    {nullptr, L"Standard Serial over Bluetooth link", L"Microsoft", L"COM20"},
    {L"PCI Serial Controller", L"PCI Serial Controller", L"Acme", nullptr},
};

// A virtual port's driver leaves only these; the last one is the adapter's.
const struct {
    const wchar_t* device;
    const wchar_t* port;
} fakeSerialMap[] = {
    {L"\\Device\\RqTeste0", L"COM31"},
    {L"\\Device\\RqTeste1", L"CNCA0"},
    {L"\\Device\\RqTesteVcp", L"COM7"},
};

const std::vector<std::string> fakeLines = {
    "COM7 - USB Serial Port (FTDI)",
    "LPT1 - Printer Port",
    "COM12 - Prolific USB-to-Serial Comm Port",
    "COM20 - Standard Serial over Bluetooth link (Microsoft)",
    "COM31 - porta serial (\\Device\\RqTeste0)",
    "\\\\.\\CNCA0 - porta serial (\\Device\\RqTeste1)",
};

void SetText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, const wchar_t* text)
{
    const auto size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    if (!SetupDiSetDeviceRegistryPropertyW(set, &device, property, reinterpret_cast<const BYTE*>(text), size))
        throw std::runtime_error("cannot set a fake device's property: error " + std::to_string(GetLastError()));
}

void AddDevice(unsigned number, const FakeDevice& fake)
{
    const HDEVINFO set = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    if (set == INVALID_HANDLE_VALUE)
        throw std::runtime_error("SetupDiCreateDeviceInfoList: error " + std::to_string(GetLastError()));
    wchar_t instance[64];
    wsprintfW(instance, L"%s%04u", FakeEnumerator, number);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    std::string failed;
    if (!SetupDiCreateDeviceInfoW(set, instance, &GUID_DEVCLASS_PORTS, fake.description, nullptr, 0, &device) ||
        !SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr, nullptr)) {
        failed = "cannot set up a fake device: error " + std::to_string(GetLastError());
    } else {
        try {
            if (fake.friendlyName)
                SetText(set, device, SPDRP_FRIENDLYNAME, fake.friendlyName);
            SetText(set, device, SPDRP_MFG, fake.maker);
            const HKEY key = SetupDiCreateDevRegKeyW(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
            if (key == INVALID_HANDLE_VALUE)
                throw std::runtime_error("cannot make a fake device's key: error " + std::to_string(GetLastError()));
            if (fake.portName)
                RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(fake.portName),
                               static_cast<DWORD>((wcslen(fake.portName) + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        } catch (const std::exception& error) {
            failed = error.what();
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    if (!failed.empty())
        throw std::runtime_error(failed);
}

void RemoveFakes()
{
    const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, 0);
    if (set != INVALID_HANDLE_VALUE) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
            wchar_t instance[256] = {};
            SetupDiGetDeviceInstanceIdW(set, &device, instance, 256, nullptr);
            if (wcsncmp(instance, FakeEnumerator, wcslen(FakeEnumerator)) == 0)
                SetupDiRemoveDevice(set, &device);
        }
        SetupDiDestroyDeviceInfoList(set);
    }
    HKEY map = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SerialMap, 0, KEY_SET_VALUE, &map) == ERROR_SUCCESS) {
        for (const auto& fake : fakeSerialMap)
            RegDeleteValueW(map, fake.device);
        RegCloseKey(map);
    }
}

}  // namespace

std::vector<SystemPort> MappedPorts()
{
    std::vector<wchar_t> names(65536);
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
    std::vector<SystemPort> ports;
    for (const wchar_t* name = names.data(); name < names.data() + length && *name; name += wcslen(name) + 1) {
        if (IsPortName(name))
            ports.push_back({Utf8(name), Utf8(Target(name))});
    }
    return ports;
}

bool Maps(const std::string& name) { return !Target(Wide(name)).empty(); }

std::string UnmappedComName()
{
    for (int number = 2; number <= 9; ++number) {
        const std::string name = "COM" + std::to_string(number);
        if (!Maps(name))
            return name;
    }
    return {};
}

FakePortDevices::FakePortDevices()
{
    RemoveFakes();
    try {
        unsigned number = 0;
        for (const FakeDevice& fake : fakeDevices)
            AddDevice(number++, fake);
        HKEY map = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, SerialMap, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr,
                            &map, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot open the table of serial devices");
        for (const auto& fake : fakeSerialMap)
            RegSetValueExW(map, fake.device, 0, REG_SZ, reinterpret_cast<const BYTE*>(fake.port),
                           static_cast<DWORD>((wcslen(fake.port) + 1) * sizeof(wchar_t)));
        RegCloseKey(map);
    } catch (...) {
        RemoveFakes();
        throw;
    }
}

FakePortDevices::~FakePortDevices() { RemoveFakes(); }

std::vector<std::string> FakePortDevices::ExpectedLines() const
{
    std::vector<std::string> lines = fakeLines;
    for (const SystemPort& port : MappedPorts()) {
        const bool faked = std::any_of(lines.begin(), lines.end(),
                                       [&](const std::string& line) { return line.rfind(port.name + " - ", 0) == 0; });
        if (!faked && port.name.rfind("COM", 0) == 0)
            lines.push_back(port.name + " - porta serial (" + port.device + ")");
    }
    std::sort(lines.begin(), lines.end(), NameOrder);
    lines.insert(lines.end(), PrintServiceLines().begin(), PrintServiceLines().end());
    return lines;
}

const std::vector<std::string>& PrintServiceLines()
{
    static const std::vector<std::string> lines = {
        "printer:rq4700 - RQ-4700 de teste (pronta, padrão)",
        "printer:rq4700-parada - RQ-4700 parada (pronta)",
        "printer:rq4700-recusa - RQ-4700 que recusa (pronta)",
    };
    return lines;
}

}  // namespace rq::test
