// The facts of a port name on Windows: the full path Windows makes of it
// (a device name such as COM1 becomes \\.\COM1 wherever it stands), the
// device that a device name reaches in the DOS device table, the folders on
// the way to a file, and the programs the Restart Manager finds holding a
// file. Windows says nothing of who holds a serial port. Nothing is opened.

#include <filesystem>

#include <windows.h>

#include <restartmanager.h>

#include "port/error_codes.h"
#include "port/utf16.h"
#include "port_help/port_devices_win32.h"
#include "port_help/port_diagnosis.h"

namespace rq {

namespace {

class RestartManagerSession {
public:
    RestartManagerSession()
    {
        WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
        started_ = RmStartSession(&session_, 0, key) == ERROR_SUCCESS;
    }
    ~RestartManagerSession()
    {
        if (started_)
            RmEndSession(session_);
    }
    RestartManagerSession(const RestartManagerSession&) = delete;
    RestartManagerSession& operator=(const RestartManagerSession&) = delete;

    bool Started() const { return started_; }
    DWORD Handle() const { return session_; }

private:
    DWORD session_ = 0;
    bool started_ = false;
};

// The other programs that have the file open, by the names the Restart
// Manager gives them.
std::vector<PortHolder> HoldersOf(const std::wstring& path)
{
    const RestartManagerSession session;
    const wchar_t* files[] = {path.c_str()};
    if (!session.Started() || RmRegisterResources(session.Handle(), 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS)
        return {};
    std::vector<RM_PROCESS_INFO> found(4);
    for (int attempt = 0; attempt < 4; ++attempt) {
        UINT needed = 0;
        UINT count = static_cast<UINT>(found.size());
        DWORD reasons = 0;
        const DWORD result = RmGetList(session.Handle(), &needed, &count, found.data(), &reasons);
        if (result == ERROR_MORE_DATA) {
            found.resize(needed + 1);
            continue;
        }
        if (result != ERROR_SUCCESS)
            return {};
        std::vector<PortHolder> holders;
        for (UINT i = 0; i < count && i < found.size(); ++i) {
            const DWORD process = found[i].Process.dwProcessId;
            if (process != GetCurrentProcessId())
                holders.push_back({Utf8FromWide(found[i].strAppName), static_cast<long>(process)});
        }
        return holders;
    }
    return {};
}

}  // namespace

void AddSystemFacts(const PortFailure& failure, const PortLookup& lookup, PortFacts& facts)
{
    const PortAddress& address = failure.address;
    const int code = failure.code;
    if (address.kind == PortAddress::Kind::PrintQueue) {
        facts.cups = false;
        return;
    }
    if (address.refusal == NameRefusal::TooLong)
        facts.tooLong = std::to_string(LongestPortName) + " caracteres";
    if (address.refusal == NameRefusal::ZeroByte)
        return;
    if (address.kind == PortAddress::Kind::Device) {
        // A device is told by the name the system was handed (COM5, COM5:),
        // and by the device it reaches where the system's table has one.
        facts.opened = address.system;
        const std::string device = DeviceReached(address);
        facts.exists = !device.empty();
        if (facts.exists)
            facts.reaches = device;
        if ((code == code::FileNotFound || code == code::PathNotFound) && lookup)
            facts.present = lookup();
        return;
    }

    const std::wstring full = WideFromUtf8(address.path);
    const DWORD attributes = GetFileAttributesW(full.c_str());
    facts.exists = attributes != INVALID_FILE_ATTRIBUTES;
    facts.folder = facts.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!facts.exists)
        facts.parentFolder = Utf8FromWide(std::filesystem::path(full).parent_path().native());
    // A file that another program uses is 32 on Windows: 5 is the right to
    // write it, or to make it in its folder, that the user lacks.
    if (code == code::AccessDenied && !facts.folder)
        facts.access.writable = false;
    if (code == code::SharingViolation && facts.exists)
        facts.holders = HoldersOf(full);
}

}  // namespace rq
