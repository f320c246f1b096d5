#include "port/port_channel.h"

#include <cstring>
#include <new>

#include "os.h"
#include "pending_failure.h"
#include "port/error_codes.h"
#include "port/in_out_error.h"
#include "port/interruption.h"

namespace rq {

namespace {
thread_local int pendingError = 0;
thread_local std::shared_ptr<const PortFailure> pendingFailure;
}  // namespace

int& PendingError() noexcept { return pendingError; }

namespace os {

void TargetRelease::operator()(Target* target) const noexcept
{
    if (!target)
        return;
    SystemSaid unheard;
    target->Release(unheard);
    delete target;
}

int Release(TargetPtr target, SystemSaid& said) noexcept
{
    if (!target)
        return 0;
    const int error = target->Release(said);
    delete target.release();
    return error;
}

}  // namespace os

void Check()
{
    if (pendingError == 0)
        return;
    const int errorCode = pendingError;
    std::shared_ptr<const PortFailure> failure = std::move(pendingFailure);
    pendingError = 0;
    pendingFailure.reset();
    if (failure && failure->code == errorCode)
        throw EInOutError(std::move(failure));
    throw EInOutError(errorCode);
}

void LatchFailure(int errorCode, PortStep step, const PortAddress& address, SystemSaid said) noexcept
{
    if (errorCode == 0)
        return;
    pendingError = errorCode;
    try {
        pendingFailure = std::make_shared<const PortFailure>(PortFailure{errorCode, step, address, std::move(said)});
    } catch (...) {
        pendingFailure.reset();
    }
}

bool ReadForOpen(std::string_view name, PortAddress& address) noexcept
{
    try {
        address = ReadPortName(name);
    } catch (const std::bad_alloc&) {
        address = PortAddress();
        LatchFailure(code::NotEnoughMemory, PortStep::Open, address, {});
        return false;
    }
    if (!address.Refused())
        return true;
    LatchFailure(address.refusalCode, PortStep::Open, address, {});
    return false;
}

void PortChannel::Latch(int errorCode, PortStep step, SystemSaid said) const noexcept
{
    LatchFailure(errorCode, step, address_, std::move(said));
}

PortChannel::PortChannel() noexcept = default;

PortChannel::~PortChannel() = default;

void PortChannel::Open(std::string_view name, std::string_view jobTitle)
{
    target_.reset();
    std::memset(name_, 0, sizeof name_);
    position_ = 0;
    bytesWritten_ = 0;
    flushAtStatementEnd_ = false;
    lineApplied_ = false;

    // How long a name may be, and what it means, the system says, counting
    // as it does; a refused name reaches nothing.
    const bool opens = ReadForOpen(name, address_);
    const NameRefusal refusal = address_.refusal;
    if (refusal != NameRefusal::ZeroByte && refusal != NameRefusal::TooLong && refusal != NameRefusal::NotText &&
        name.size() < NameCapacity)
        name.copy(name_, name.size());
    if (!opens)
        return;
    if (InterruptionRequested()) {
        Latch(code::OperationAborted, PortStep::Open);
        return;
    }
    os::TargetPtr target;
    SystemSaid said;
    int error = 0;
    switch (address_.kind) {
    case PortAddress::Kind::StandardOutput: error = os::OpenStandardOutput(target, said); break;
    case PortAddress::Kind::Network: error = os::OpenConnection(address_.peer, target, said); break;
    case PortAddress::Kind::PrintQueue: error = os::OpenPrintQueue(address_, jobTitle, target, said); break;
    case PortAddress::Kind::Device:
    case PortAddress::Kind::File: error = os::Open(address_, os::Use::Output, line_, target, said); break;
    }
    if (error != 0) {
        Latch(error, PortStep::Open, std::move(said));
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
        target.reset();
        Latch(code::NotOpenForOutput, PortStep::Open);
        return;
    }
    lineApplied_ = !line_.Empty() && target->HasLine();
    target_ = std::move(target);
}

int PortChannel::Flush()
{
    if (position_ == 0)
        return 0;
    const std::size_t count = position_;
    position_ = 0;  // written or lost: the buffer is empty either way
    // The program is ending: no new write begins.
    if (InterruptionRequested()) {
        Latch(code::OperationAborted, PortStep::Write);
        return code::OperationAborted;
    }
    SystemSaid said;
    const int error = target_->Write(buffer_, count, said);
    if (error == 0)
        bytesWritten_ += count;
    else
        Latch(error, PortStep::Write, std::move(said));
    return error;
}

void PortChannel::WriteText(std::string_view text)
{
    if (!target_) {
        Latch(code::NotOpenForOutput, PortStep::Write);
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
        Latch(code::NotOpenForOutput, PortStep::Write);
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
        Latch(code::NotOpen, PortStep::Write);
        return;
    }
    if (flushAtStatementEnd_)
        Flush();
}

void PortChannel::Close()
{
    if (!target_) {
        Latch(code::NotOpen, PortStep::Close);
        return;
    }
    Flush();
    SystemSaid said;
    const int error = os::Release(std::move(target_), said);
    Latch(error, PortStep::Close, std::move(said));
    flushAtStatementEnd_ = false;
}

}  // namespace rq
