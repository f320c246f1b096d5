#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The ports present on this machine now, as the port field suggests them.
// No toolkit: both windows share the lines, each system's file looks them up.
// Texts are UTF-8.
namespace rq {

// Whether the user may write a port, learnt without opening it.
struct PortAccess {
    bool writable = true;
    std::string group;  // a group for ports whose members may write it; empty where joining none would help
};

struct PresentPort {
    std::string name;         // as it would be typed in the field: "COM1", "/dev/ttyUSB0"
    std::string description;  // what the system knows of it, or our own words
    PortAccess access;
};

// Where the ports come from: PresentPorts in the program, a fixed table in
// tests. Called each time the list opens, so a port plugged in a moment ago
// is there.
using PortLookup = std::function<std::vector<PresentPort>()>;

// The system's own list (libudev on Linux: serial, Bluetooth, parallel and
// USB printer ports, without the motherboard's serial ports that have no
// hardware behind them). Opens no port; in the order the list shows them.
// Empty when the system says nothing.
std::vector<PresentPort> PresentPorts();

// The same into ports, telling a lookup that failed (false: the system's
// device list could not be read) from one that found nothing.
bool LookUpPresentPorts(std::vector<PresentPort>& ports);

// One line of the list: "COM1 - /dev/ttyS0, porta serial da placa-mãe",
// with a note when the user may not write the port.
std::string SuggestionLine(const PresentPort& port);

// The ports whose line holds typed, ASCII letters in any case; all of them
// for an empty text. The order stays.
std::vector<PresentPort> MatchingPorts(const std::vector<PresentPort>& ports, std::string_view typed);

// Names in the order a person reads them: numbers by their value, so that
// /dev/ttyUSB2 comes before /dev/ttyUSB10.
bool NameOrder(const std::string& left, const std::string& right);

}  // namespace rq
