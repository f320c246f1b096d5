#include "port/port_channel.h"

#include <cstring>
#include <new>

#include "os.h"
#include "port/error_codes.h"
#include "port/in_out_error.h"

namespace rq {

namespace {
thread_local int pendingError = 0;

void Latch(int errorCode) noexcept
{
    if (errorCode != 0)
        pendingError = errorCode;
}
}  // namespace

int& PendingError() noexcept { return pendingError; }

namespace os {

void TargetRelease::operator()(Target* target) const noexcept
{
    if (!target)
        return;
    target->Release();
    delete target;
}

int Release(TargetPtr target) noexcept
{
    if (!target)
        return 0;
    const int error = target->Release();
    delete target.release();
    return error;
}

}  // namespace os

void Check()
{
    if (pendingError == 0)
        return;
    const int errorCode = pendingError;
    pendingError = 0;
    throw EInOutError(errorCode);
}

PortChannel::PortChannel() noexcept = default;

PortChannel::~PortChannel() = default;

void PortChannel::Open(std::string_view name)
{
    os::Release(std::move(target_));
    std::memset(name_, 0, sizeof name_);
    position_ = 0;
    bytesWritten_ = 0;
    flushAtStatementEnd_ = false;

    // How long a name may be, and what it means, the system says, counting
    // as it does; a refused name reaches nothing.
    try {
        address_ = ReadPortName(name);
    } catch (const std::bad_alloc&) {
        address_ = PortAddress();
        Latch(code::NotEnoughMemory);
        return;
    }
    const NameRefusal refusal = address_.refusal;
    if (refusal != NameRefusal::ZeroByte && refusal != NameRefusal::TooLong && refusal != NameRefusal::NotText &&
        name.size() < NameCapacity)
        name.copy(name_, name.size());
    if (address_.Refused()) {
        Latch(address_.refusalCode);
        return;
    }
    os::TargetPtr target;
    const int error = address_.kind == PortAddress::Kind::StandardOutput ? os::OpenStandardOutput(target)
                      : address_.kind == PortAddress::Kind::Network    ? os::OpenConnection(address_.peer, target)
                                                                         : os::OpenForOutput(address_, target);
    if (error != 0) {
        Latch(error);
        return;
    }
    switch (target->Kind()) {
    case os::TargetKind::CharacterDevice:
        flushAtStatementEnd_ = true;
        break;
    case os::TargetKind::DiskFile:
    case os::TargetKind::Pipe:
    case os::TargetKind::RemoteFile:
        break;
    case os::TargetKind::Unknown:
        os::Release(std::move(target));
        Latch(code::NotOpenForOutput);
        return;
    }
    target_ = std::move(target);
}

int PortChannel::Flush()
{
    if (position_ == 0)
        return 0;
    const std::size_t count = position_;
    position_ = 0;  // written or lost: the buffer is empty either way
    const int error = target_->Write(buffer_, count);
    if (error == 0)
        bytesWritten_ += count;
    Latch(error);
    return error;
}

void PortChannel::WriteText(std::string_view text)
{
    if (!target_) {
        Latch(code::NotOpenForOutput);
        return;
    }
    while (!text.empty()) {
        const std::size_t room = BufferSize - position_;
        const std::size_t count = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + position_, text.data(), count);
        position_ += count;
        text.remove_prefix(count);
        if (position_ == BufferSize && Flush() != 0)
            return;  // the rest of the text goes with the failed write
    }
}

void PortChannel::WriteByte(unsigned char byte)
{
    if (!target_) {
        Latch(code::NotOpenForOutput);
        return;
    }
    if (position_ == BufferSize && Flush() != 0)
        return;  // the byte goes with the failed write
    buffer_[position_++] = byte;
}

void PortChannel::EndLine()
{
    WriteText("\r\n");
    EndStatement();
}

void PortChannel::EndStatement()
{
    if (!target_) {
        Latch(code::NotOpen);
        return;
    }
    if (flushAtStatementEnd_)
        Flush();
}

void PortChannel::Close()
{
    if (!target_) {
        Latch(code::NotOpen);
        return;
    }
    Flush();
    Latch(os::Release(std::move(target_)));
    flushAtStatementEnd_ = false;
}

}  // namespace rq
