// Windows' files, devices and standard output, by their handles; a serial
// port's settings and time-outs, set for an action and put back.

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

// The settings of a serial port an action asks for (line_request.h), on top
// of what the port has.
void Apply(const LineRequest& line, DCB& wanted) noexcept
{
    if (line.speed != 0)
        wanted.BaudRate = static_cast<DWORD>(line.speed);
    switch (line.parity) {
    case LineRequest::Parity::AsItIs: break;
    case LineRequest::Parity::None: wanted.Parity = NOPARITY; wanted.fParity = FALSE; break;
    case LineRequest::Parity::Even: wanted.Parity = EVENPARITY; wanted.fParity = TRUE; break;
    case LineRequest::Parity::Odd: wanted.Parity = ODDPARITY; wanted.fParity = TRUE; break;
    }
    if (line.dataBits != 0)
        wanted.ByteSize = static_cast<BYTE>(line.dataBits);
    if (line.stopBits != 0)
        wanted.StopBits = line.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (line.flow != LineRequest::Flow::AsItIs) {
        const bool hardware = line.flow == LineRequest::Flow::RtsCts;
        const bool software = line.flow == LineRequest::Flow::XonXoff;
        wanted.fOutxCtsFlow = hardware;
        wanted.fRtsControl = hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
        wanted.fOutX = software;
        wanted.fInX = software;
    }
}

// The first setting line asks for that the port, read back, does not have.
LineSetting FirstNotKept(const LineRequest& line, const DCB& wanted, const DCB& now) noexcept
{
    if (line.speed != 0 && now.BaudRate != wanted.BaudRate)
        return LineSetting::Speed;
    if (line.parity != LineRequest::Parity::AsItIs && now.Parity != wanted.Parity)
        return LineSetting::Parity;
    if (line.dataBits != 0 && now.ByteSize != wanted.ByteSize)
        return LineSetting::DataBits;
    if (line.stopBits != 0 && now.StopBits != wanted.StopBits)
        return LineSetting::StopBits;
    if (line.flow != LineRequest::Flow::AsItIs &&
        (now.fOutxCtsFlow != wanted.fOutxCtsFlow || now.fRtsControl != wanted.fRtsControl ||
         now.fOutX != wanted.fOutX || now.fInX != wanted.fInX))
        return LineSetting::Flow;
    return LineSetting::None;
}

LineSetting FirstAsked(const LineRequest& line) noexcept
{
    return line.speed != 0                              ? LineSetting::Speed
           : line.parity != LineRequest::Parity::AsItIs ? LineSetting::Parity
           : line.dataBits != 0                         ? LineSetting::DataBits
           : line.stopBits != 0                         ? LineSetting::StopBits
                                                        : LineSetting::Flow;
}

// A serial port's state and time-outs as the action found them, for
// Release to put back what the action changed.
class CommSettings {
public:
    // Whether handle is a serial port: one that tells its state.
    bool Find(HANDLE handle) noexcept
    {
        found_.DCBlength = sizeof found_;
        serial_ = GetCommState(handle, &found_) != FALSE;
        notTold_ = serial_ ? ERROR_SUCCESS : GetLastError();
        return serial_;
    }
    bool Serial() const noexcept { return serial_; }
    // A port that refused to tell its state to a handle that may only
    // write: Wine's serial ports, which Windows' own let tell.
    bool Withheld() const noexcept { return notTold_ == ERROR_ACCESS_DENIED; }

    // Sets what line asks, and reads it back: a port that kept another
    // value than asked gives ERROR_INVALID_PARAMETER, with the setting in
    // refused. Whatever was changed is put back by PutBack.
    int Take(HANDLE handle, const LineRequest& line, LineSetting& refused) noexcept
    {
        if (line.Empty())
            return 0;
        DCB wanted = found_;
        Apply(line, wanted);
        restoreState_ = true;
        if (!SetCommState(handle, &wanted)) {
            const DWORD error = GetLastError();
            if (error == ERROR_INVALID_PARAMETER)
                refused = FirstNotKept(line, wanted, found_);
            return CodeOf(error);
        }
        DCB now{};
        now.DCBlength = sizeof now;
        if (!GetCommState(handle, &now))
            return LastErrorCode();
        refused = FirstNotKept(line, wanted, now);
        return refused == LineSetting::None ? 0 : ERROR_INVALID_PARAMETER;
    }

    // Each read returns once a byte has come, or at the deadline.
    int WaitForAnswerUntil(HANDLE handle, DWORD milliseconds) noexcept
    {
        if (!restoreTimeouts_) {
            if (!GetCommTimeouts(handle, &timeouts_))
                return LastErrorCode();
            restoreTimeouts_ = true;
        }
        COMMTIMEOUTS wait = timeouts_;
        wait.ReadIntervalTimeout = MAXDWORD;
        wait.ReadTotalTimeoutMultiplier = MAXDWORD;
        wait.ReadTotalTimeoutConstant = milliseconds;
        return SetCommTimeouts(handle, &wait) ? 0 : LastErrorCode();
    }

    int PutBack(HANDLE handle) noexcept
    {
        int error = 0;
        if (restoreTimeouts_ && !SetCommTimeouts(handle, &timeouts_))
            error = LastErrorCode();
        if (restoreState_ && !SetCommState(handle, &found_) && error == 0)
            error = LastErrorCode();
        restoreTimeouts_ = restoreState_ = false;
        return error;
    }

private:
    DCB found_{};
    COMMTIMEOUTS timeouts_{};
    bool serial_ = false;
    DWORD notTold_ = ERROR_SUCCESS;
    bool restoreState_ = false;
    bool restoreTimeouts_ = false;
};

// A file, pipe or device opened by name, closed at Release; a device is
// drained first, unless a write to it failed already: its error was given
// where it happened, and a port that did not take the data, its flow
// control held, might hold the drain for good. A serial port is set as the
// action asks, and opened for an exchange reads; both are put back.
class HandleTarget : public Target {
public:
    explicit HandleTarget(HANDLE handle, bool exchange = false) noexcept
        : handle_(handle), kind_(KindOfHandle(handle)), exchange_(exchange)
    {
    }
    ~HandleTarget() override
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }

    // Whether it is a serial port is asked only of an exchange, or when a
    // line is asked for: an action without one makes no call more. A port
    // that withholds its state cannot be set either: that is its refusal of
    // the first setting asked.
    int TakeLine(const LineRequest& line, SystemSaid& said) noexcept
    {
        if (kind_ != TargetKind::CharacterDevice || (line.Empty() && !exchange_))
            return 0;
        comm_.Find(handle_);
        if (comm_.Serial())
            return comm_.Take(handle_, line, said.lineRefused);
        if (line.Empty() || !comm_.Withheld())
            return 0;
        said.lineRefused = FirstAsked(line);
        return ERROR_ACCESS_DENIED;
    }

    TargetKind Kind() const noexcept override { return kind_; }
    bool CanRead() const noexcept override { return exchange_ && comm_.Serial(); }
    bool HasLine() const noexcept override { return comm_.Serial(); }

    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        const int error = WriteHandle(handle_, bytes, count);
        writeFailed_ = writeFailed_ || error != 0;
        return error;
    }

    int Read(unsigned char* bytes, std::size_t size, std::chrono::steady_clock::time_point deadline,
             std::size_t& received, SystemSaid&) noexcept override
    {
        received = 0;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        // MAXDWORD itself would mean a read that returns at once.
        const DWORD wait = left.count() >= MAXDWORD ? MAXDWORD - 1 : static_cast<DWORD>(left.count());
        if (const int error = comm_.WaitForAnswerUntil(handle_, wait))
            return error;
        const DWORD chunk = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!ReadFile(handle_, bytes, chunk, &got, nullptr))
            return LastErrorCode();
        received = got;
        return 0;
    }

    int DiscardInput(SystemSaid&) noexcept override
    {
        return PurgeComm(handle_, PURGE_RXCLEAR) ? 0 : LastErrorCode();
    }

    // After an exchange, what was neither sent nor read is dropped: a
    // question nobody waits for any more must not hold the port.
    int Release(SystemSaid&) noexcept override
    {
        int error = 0;
        if (exchange_ && comm_.Serial())
            error = PurgeComm(handle_, PURGE_TXCLEAR | PURGE_RXCLEAR) ? 0 : LastErrorCode();
        else if (kind_ == TargetKind::CharacterDevice && !writeFailed_)
            error = Drain(handle_);
        const int putBack = comm_.PutBack(handle_);
        if (error == 0)
            error = putBack;
        if (!CloseHandle(handle_) && error == 0)
            error = LastErrorCode();
        handle_ = INVALID_HANDLE_VALUE;
        return error;
    }

private:
    HANDLE handle_;
    TargetKind kind_;
    bool exchange_;
    CommSettings comm_;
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
// must exist, and nobody shares it. A file goes to the system as typed; an
// exchange opens devices alone.
int Open(const PortAddress& address, Use use, const LineRequest& line, TargetPtr& target, SystemSaid& said) noexcept
{
    const bool exchange = use == Use::Exchange;
    std::wstring path;
    try {
        if (!StrictWideFromUtf8(address.system, path))
            return code::InvalidName;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
    const bool device = exchange || address.kind == PortAddress::Kind::Device;
    const DWORD access = exchange ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    const HANDLE handle = CreateFileW(path.c_str(), access, device ? 0 : FILE_SHARE_READ, nullptr,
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
    auto* handleTarget = new (std::nothrow) HandleTarget(handle, exchange);
    if (!handleTarget) {
        CloseHandle(handle);
        return code::NotEnoughMemory;
    }
    TargetPtr opened(handleTarget);
    if (const int error = handleTarget->TakeLine(line, said))
        return error;
    target = std::move(opened);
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
