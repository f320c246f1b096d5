// Windows' files, devices and standard output, by their handles.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <windows.h>

#include "os.h"
#include "port/error_codes.h"
#include "port/utf16.h"

namespace rq::os {

namespace {

// A failed call that left no last error must still fail: 0 would read as
// success to the channel.
int CodeOf(DWORD error) noexcept { return error == ERROR_SUCCESS ? code::GeneralFailure : static_cast<int>(error); }

int LastErrorCode() noexcept { return CodeOf(GetLastError()); }

TargetKind KindOfHandle(HANDLE handle) noexcept
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return TargetKind::CharacterDevice;
    case FILE_TYPE_DISK: return TargetKind::DiskFile;
    case FILE_TYPE_PIPE: return TargetKind::Pipe;
    case FILE_TYPE_REMOTE: return TargetKind::RemoteFile;
    default: return TargetKind::Unknown;
    }
}

// One call normally takes everything; a port with write time-outs set may
// take less, and the rest must not be lost.
int WriteHandle(HANDLE handle, const unsigned char* bytes, std::size_t count) noexcept
{
    while (count > 0) {
        const DWORD chunk = count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr))
            return LastErrorCode();
        if (written == 0)
            return ERROR_COUNTER_TIMEOUT;  // the port's write time-out ran out
        bytes += written;
        count -= written;
    }
    return 0;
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

// A file, pipe or device opened by name, closed at Release; a device is
// drained first, unless a write to it failed already: its error was given
// where it happened, and a port that did not take the data, its flow
// control held, might hold the drain for good.
class HandleTarget : public Target {
public:
    explicit HandleTarget(HANDLE handle) noexcept : handle_(handle), kind_(KindOfHandle(handle)) {}
    ~HandleTarget() override
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }

    TargetKind Kind() const noexcept override { return kind_; }
    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        const int error = WriteHandle(handle_, bytes, count);
        writeFailed_ = writeFailed_ || error != 0;
        return error;
    }
    int Release(SystemSaid&) noexcept override
    {
        int error = kind_ == TargetKind::CharacterDevice && !writeFailed_ ? Drain(handle_) : 0;
        if (!CloseHandle(handle_) && error == 0)
            error = LastErrorCode();
        handle_ = INVALID_HANDLE_VALUE;
        return error;
    }

private:
    HANDLE handle_;
    TargetKind kind_;
    bool writeFailed_ = false;
};

// The process's standard output, the user's to share: never closed.
class StandardOutput : public Target {
public:
    explicit StandardOutput(HANDLE handle) noexcept : handle_(handle), kind_(KindOfHandle(handle)) {}

    TargetKind Kind() const noexcept override { return kind_; }
    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        return WriteHandle(handle_, bytes, count);
    }
    int Release(SystemSaid&) noexcept override { return 0; }

private:
    HANDLE handle_;
    TargetKind kind_;
};

bool IsSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

// Where the folders of a full path begin, and where the share of a network
// path ends (\\server\share, \\?\UNC\server\share), 0 for a path on a drive.
// The standard library here reads a share as two folders.
struct PathRoot {
    std::size_t folders = 0;
    std::size_t shareEnd = 0;
};

PathRoot RootOf(const std::wstring& full)
{
    constexpr std::wstring_view longShare = L"\\\\?\\UNC\\";
    constexpr std::wstring_view longPath = L"\\\\?\\";
    std::size_t start = 0;
    bool share = false;
    if (full.compare(0, longShare.size(), longShare) == 0) {
        start = longShare.size();
        share = true;
    } else if (full.compare(0, longPath.size(), longPath) == 0) {
        start = longPath.size();
    } else if (full.size() > 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
        start = 2;
        share = true;
    }
    if (!share)
        return {std::min(start + 3, full.size()), 0};  // "C:\"
    std::size_t end = start;
    for (int part = 0; part < 2 && end < full.size(); ++part) {
        end = part == 0 ? end : end + 1;
        while (end < full.size() && !IsSeparator(full[end]))
            ++end;
    }
    return {std::min(end + 1, full.size()), end};
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The first folder on the way to a full path that is not there, or is no
// folder; or the share it is on, when that is not found.
void FindMissingFolder(const std::string& path, SystemSaid& said)
{
    const std::wstring full = WideFromUtf8(path);
    const PathRoot root = RootOf(full);
    if (root.shareEnd > 0 && !IsFolder(full.substr(0, root.shareEnd) + L"\\")) {
        said.missingFolder = Utf8FromWide(full.substr(0, root.shareEnd));
        said.missingShare = true;
        return;
    }
    for (std::size_t at = root.folders; at < full.size(); ++at) {
        if (!IsSeparator(full[at]))
            continue;
        const std::wstring folder = full.substr(0, at);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            said.missingFolder = Utf8FromWide(folder);
            said.fileInTheWay = attributes != INVALID_FILE_ATTRIBUTES;
            return;
        }
    }
}

}  // namespace

// A communications resource is opened as its documented contract asks: it
// must exist, and nobody shares it. A file goes to the system as typed.
int OpenForOutput(const PortAddress& address, TargetPtr& target, SystemSaid& said) noexcept
{
    std::wstring path;
    try {
        if (!StrictWideFromUtf8(address.system, path))
            return code::InvalidName;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
    const bool device = address.kind == PortAddress::Kind::Device;
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, device ? 0 : FILE_SHARE_READ, nullptr,
                                      device ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = LastErrorCode();
        const bool notFound = error == code::PathNotFound || error == code::NetworkPathNotFound ||
                              error == code::NetworkNameNotFound;
        if (notFound && !device) {
            try {
                FindMissingFolder(address.path, said);
            } catch (const std::bad_alloc&) {
                said.missingFolder.clear();  // the code still stands, without it
            }
        }
        return error;
    }
    auto* opened = new (std::nothrow) HandleTarget(handle);
    if (!opened) {
        CloseHandle(handle);
        return code::NotEnoughMemory;
    }
    target.reset(opened);
    return 0;
}

int OpenStandardOutput(TargetPtr& target, SystemSaid&) noexcept
{
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return code::NotOpenForOutput;  // a windowed program has none
    auto* opened = new (std::nothrow) StandardOutput(handle);
    if (!opened)
        return code::NotEnoughMemory;
    target.reset(opened);
    return 0;
}

}  // namespace rq::os
