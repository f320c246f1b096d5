#include "printer/port_action.h"

namespace rq {

namespace {
std::string currentPortName;
}

const std::string& CurrentPortName() noexcept { return currentPortName; }

void RunPortAction(const std::string& portName, const std::function<void(PortChannel&)>& body)
{
    currentPortName = portName;
    PortChannel channel;
    channel.Open(currentPortName);
    Check();
    try {
        body(channel);
    } catch (...) {
        channel.Close();
        Check();
        throw;
    }
    channel.Close();
    Check();
}

}  // namespace rq
