#include <new>
#include <string>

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
int LastErrorCode() noexcept
{
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? code::GeneralFailure : static_cast<int>(error);
}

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

}  // namespace

// COM10 and above, LPT10 and above: Windows knows them as devices only
// under "\\.\"; without it the port would silently become a file of that
// name. Exactly those names, in any letter case: no spaces, no leading zero.
std::string SystemName(const char* name)
{
    return ParsePortDeviceName(name).number >= 10 ? std::string("\\\\.\\") + name : std::string(name);
}

int OpenForOutput(const char* name, TargetPtr& target) noexcept
{
    std::string path;
    try {
        path = SystemName(name);
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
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
    if (target->owned && !CloseHandle(target->handle))
        error = LastErrorCode();
    delete target.release();
    return error;
}

}  // namespace rq::os
