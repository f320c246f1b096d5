#include "printer/port_action.h"

namespace rq {

namespace {
std::string currentPortName;
std::string actionProgram;
PortAddress lastActionAddress;
std::size_t lastActionByteCount = 0;

void CloseAndCheck(PortChannel& channel)
{
    channel.Close();
    lastActionByteCount = channel.BytesWritten();
    Check();
}
}  // namespace

const std::string& CurrentPortName() noexcept { return currentPortName; }

const PortAddress& LastActionAddress() noexcept { return lastActionAddress; }

std::size_t LastActionByteCount() noexcept { return lastActionByteCount; }

void SetActionProgram(std::string program) { actionProgram = std::move(program); }

std::string ActionJobTitle(std::string_view action)
{
    if (actionProgram.empty() || action.empty())
        return actionProgram.empty() ? std::string(action) : actionProgram;
    return actionProgram + ": " + std::string(action);
}

void RunPortAction(const std::string& portName, const std::function<void(PortChannel&)>& body)
{
    RunPortAction(portName, {}, body);
}

void RunPortAction(const std::string& portName, std::string_view action,
                   const std::function<void(PortChannel&)>& body)
{
    currentPortName = portName;
    lastActionByteCount = 0;
    PortChannel channel;
    channel.Open(currentPortName, ActionJobTitle(action));
    lastActionAddress = channel.Address();
    Check();
    try {
        body(channel);
    } catch (...) {
        CloseAndCheck(channel);
        throw;
    }
    CloseAndCheck(channel);
}

}  // namespace rq
