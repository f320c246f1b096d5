#include "printer/commands.h"

#include <initializer_list>

#include "printer/port_action.h"
#include "statements.h"

namespace rq {

void SendBeep(const std::string& portName)
{
    RunPortAction(portName, "Bipe", [](PortChannel& channel) { Statement(channel, {0x1B, 0x07}); });
}

void SendFeed(const std::string& portName)
{
    RunPortAction(portName, "Avanço de linha", [](PortChannel& channel) { Statement(channel, {0x0A}); });
}

void SendCut(const std::string& portName)
{
    RunPortAction(portName, "Guilhotina", [](PortChannel& channel) {
        for (int line = 0; line < 3; ++line)
            Line(channel, {0x0A});
        PaperCut(channel);
    });
}

void SendDrawerPulse(const std::string& portName)
{
    RunPortAction(portName, "Gaveta", [](PortChannel& channel) { DrawerPulse(channel); });
}

void SendSelfTest(const std::string& portName)
{
    RunPortAction(portName, "Autoteste", [](PortChannel& channel) { Statement(channel, {0x1F, 0x74}); });
}

}  // namespace rq
