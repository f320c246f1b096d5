#include "printer/port_action.h"

namespace rq {

namespace {
std::string currentPortName;
std::string actionProgram;
PortAddress lastActionAddress;
std::size_t lastActionByteCount = 0;
LineRequest actionLine;
bool lastActionLineApplied = false;

void CloseAndCheck(PortChannel& channel)
{
    channel.Close();
    lastActionByteCount = channel.BytesWritten();
    Check();
}

void CloseAndCheck(PortExchange& exchange)
{
    exchange.Close();
    Check();
}

// The steps a channel and an exchange share: before the open, after it, and
// the body between the open and the close.
template <typename Target>
void Prepare(Target& target, const std::string& portName)
{
    currentPortName = portName;
    lastActionByteCount = 0;
    target.AskLine(actionLine);
}

template <typename Target>
void Opened(const Target& target)
{
    lastActionAddress = target.Address();
    lastActionLineApplied = target.LineApplied();
    Check();
}

template <typename Target>
void RunAndClose(Target& target, const std::function<void(Target&)>& body)
{
    try {
        body(target);
    } catch (...) {
        CloseAndCheck(target);
        throw;
    }
    CloseAndCheck(target);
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

void SetActionLine(const LineRequest& line) { actionLine = line; }

bool LastActionLineApplied() noexcept { return lastActionLineApplied; }

void RunPortAction(const std::string& portName, const std::function<void(PortChannel&)>& body)
{
    RunPortAction(portName, {}, body);
}

void RunPortAction(const std::string& portName, std::string_view action,
                   const std::function<void(PortChannel&)>& body)
{
    PortChannel channel;
    Prepare(channel, portName);
    channel.Open(currentPortName, ActionJobTitle(action));
    Opened(channel);
    RunAndClose(channel, body);
}

PortExchange::Refusal RunPortExchange(const std::string& portName, const std::function<void(PortExchange&)>& body)
{
    PortExchange exchange;
    Prepare(exchange, portName);
    const PortExchange::Refusal refusal = exchange.Open(currentPortName);
    Opened(exchange);
    if (refusal == PortExchange::Refusal::None)
        RunAndClose(exchange, body);
    return refusal;
}

}  // namespace rq
