#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <windows.h>

#include "device_names.h"
#include "os.h"
#include "port/error_codes.h"

namespace rq::os {

struct Target {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool owned = false;
};

void TargetRelease::operator()(Target* target) const noexcept
{
    Release(TargetPtr(target));
}

namespace {

// A failed call that left no last error must still fail: 0 would read as
// success to the channel.
int CodeOf(DWORD error) noexcept { return error == ERROR_SUCCESS ? code::GeneralFailure : static_cast<int>(error); }

int LastErrorCode() noexcept { return CodeOf(GetLastError()); }

int Adopt(HANDLE handle, bool owned, TargetPtr& target) noexcept
{
    Target* opened = new (std::nothrow) Target;
    if (!opened) {
        if (owned)
            CloseHandle(handle);
        return code::NotEnoughMemory;
    }
    opened->handle = handle;
    opened->owned = owned;
    target.reset(opened);
    return 0;
}

// The UTF-16 units of a UTF-8 name, read strictly: 0 for bytes of no
// character, which are refused rather than replaced.
int Utf16Length(std::string_view name) noexcept
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0);
}

std::wstring WideName(std::string_view name)
{
    std::wstring wide(static_cast<std::size_t>(Utf16Length(name)), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

// The names of devices: Windows' ports (COM1, lpt12:, ...), whatever the
// folder, and everything under "\\.\". A communications resource is opened
// as its documented contract asks: it must exist, and nobody shares it.
bool NamesDevice(const char* name) noexcept
{
    return ParsePortDeviceName(name).number >= 1 || NamesDeviceNamespace(name);
}

// A driver may drop what it still queues when its handle closes: a
// character device first takes every byte written, the cut too. A console,
// the NUL device (access denied, under Wine) or a driver without the call
// has nothing to wait for.
int Drain(HANDLE device) noexcept
{
    if (FlushFileBuffers(device))
        return 0;
    const DWORD error = GetLastError();
    const bool nothingToWaitFor = error == ERROR_INVALID_FUNCTION || error == ERROR_ACCESS_DENIED ||
                                  error == ERROR_INVALID_HANDLE || error == ERROR_NOT_SUPPORTED ||
                                  error == ERROR_INVALID_PARAMETER;
    return nothingToWaitFor ? 0 : CodeOf(error);
}

}  // namespace

// Windows counts a name in UTF-16 units.
int CheckName(std::string_view name) noexcept
{
    const int length = Utf16Length(name);
    if (length == 0)
        return ERROR_INVALID_NAME;
    return static_cast<std::size_t>(length) > LongestName ? code::PathNotFound : 0;
}

// COM10 and above, LPT10 and above: Windows knows them as devices only
// under "\\.\"; without it the port would silently become a file of that
// name. Exactly those names, in any letter case, no spaces, no leading zero;
// the colon Windows allows after a port's name has no place after "\\.\".
std::string SystemName(const char* name)
{
    const PortDeviceName device = ParsePortDeviceName(name);
    if (device.number < 10)
        return name;
    return "\\\\.\\" + std::string(name, std::strlen(name) - (device.colon ? 1 : 0));
}

int OpenForOutput(const char* name, TargetPtr& target) noexcept
{
    std::wstring path;
    try {
        path = WideName(SystemName(name));
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
    const bool device = NamesDevice(name);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, device ? 0 : FILE_SHARE_READ, nullptr,
                                      device ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastErrorCode();
    return Adopt(handle, true, target);
}

int OpenStandardOutput(TargetPtr& target) noexcept
{
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return code::NotOpenForOutput;  // a windowed program has none
    return Adopt(handle, false, target);
}

TargetKind KindOf(const Target& target) noexcept
{
    switch (GetFileType(target.handle)) {
    case FILE_TYPE_CHAR: return TargetKind::CharacterDevice;
    case FILE_TYPE_DISK: return TargetKind::DiskFile;
    case FILE_TYPE_PIPE: return TargetKind::Pipe;
    case FILE_TYPE_REMOTE: return TargetKind::RemoteFile;
    default: return TargetKind::Unknown;
    }
}

int Write(Target& target, const unsigned char* bytes, std::size_t count) noexcept
{
    // One call normally takes everything; a port with write time-outs set
    // may take less, and the rest must not be lost.
    while (count > 0) {
        const DWORD chunk = count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(target.handle, bytes, chunk, &written, nullptr))
            return LastErrorCode();
        if (written == 0)
            return ERROR_COUNTER_TIMEOUT;  // the port's write time-out ran out
        bytes += written;
        count -= written;
    }
    return 0;
}

int Release(TargetPtr target) noexcept
{
    if (!target)
        return 0;
    int error = 0;
    if (target->owned) {
        if (GetFileType(target->handle) == FILE_TYPE_CHAR)
            error = Drain(target->handle);
        if (!CloseHandle(target->handle) && error == 0)
            error = LastErrorCode();
    }
    delete target.release();
    return error;
}

}  // namespace rq::os
