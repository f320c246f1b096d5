#include "port/port_exchange.h"

#include "os.h"
#include "pending_failure.h"
#include "port/error_codes.h"

namespace rq {

namespace os {

// Never called by the exchange, which keeps only targets that read.
int Target::Read(unsigned char*, std::size_t, std::chrono::steady_clock::time_point, std::size_t& received,
                 SystemSaid&) noexcept
{
    received = 0;
    return code::InvalidHandle;
}

int Target::DiscardInput(SystemSaid&) noexcept { return code::InvalidHandle; }

}  // namespace os

PortExchange::PortExchange() noexcept = default;

PortExchange::~PortExchange() = default;

void PortExchange::Latch(int errorCode, PortStep step, SystemSaid said) const noexcept
{
    LatchFailure(errorCode, step, address_, std::move(said));
}

PortExchange::Refusal PortExchange::Open(std::string_view name)
{
    target_.reset();
    lineApplied_ = false;
    if (!ReadForOpen(name, address_))
        return Refusal::None;
    // Nothing that could be a file is opened: it would only be read back.
    switch (address_.kind) {
    case PortAddress::Kind::StandardOutput: return Refusal::StandardOutput;
    case PortAddress::Kind::File: return Refusal::File;
    case PortAddress::Kind::PrintQueue: return Refusal::PrintQueue;
    case PortAddress::Kind::Network:
    case PortAddress::Kind::Device: break;
    }
    os::TargetPtr target;
    SystemSaid said;
    const int error = address_.kind == PortAddress::Kind::Network
                          ? os::OpenConnection(address_.peer, target, said)
                          : os::Open(address_, os::Use::Exchange, line_, target, said);
    if (error != 0) {
        Latch(error, PortStep::Open, std::move(said));
        return Refusal::None;
    }
    switch (target->Kind()) {
    case os::TargetKind::CharacterDevice:
        if (!target->CanRead())
            return Refusal::Device;
        break;
    case os::TargetKind::DiskFile:
    case os::TargetKind::Pipe:
    case os::TargetKind::RemoteFile:
        return Refusal::File;
    case os::TargetKind::Unknown:
        target.reset();
        Latch(code::NotOpenForOutput, PortStep::Open);
        return Refusal::None;
    }
    lineApplied_ = !line_.Empty() && target->HasLine();
    target_ = std::move(target);
    return Refusal::None;
}

void PortExchange::Ask(const unsigned char* bytes, std::size_t count)
{
    if (!target_) {
        Latch(code::NotOpen, PortStep::Write);
        return;
    }
    SystemSaid said;
    if (const int error = target_->DiscardInput(said)) {
        Latch(error, PortStep::Read, std::move(said));
        return;
    }
    Latch(target_->Write(bytes, count, said), PortStep::Write, std::move(said));
}

std::size_t PortExchange::Receive(unsigned char* bytes, std::size_t size, std::chrono::milliseconds wait)
{
    if (!target_) {
        Latch(code::NotOpen, PortStep::Read);
        return 0;
    }
    SystemSaid said;
    std::size_t received = 0;
    const int error = target_->Read(bytes, size, std::chrono::steady_clock::now() + wait, received, said);
    Latch(error, PortStep::Read, std::move(said));
    return error == 0 ? received : 0;
}

void PortExchange::Close()
{
    if (!target_) {
        Latch(code::NotOpen, PortStep::Close);
        return;
    }
    SystemSaid said;
    Latch(os::Release(std::move(target_), said), PortStep::Close, std::move(said));
    lineApplied_ = false;
}

}  // namespace rq
