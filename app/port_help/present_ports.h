#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "port/print_queue.h"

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
// hardware behind them), then the print queues. Opens no port; in the order
// the list shows them. Empty when the system says nothing.
std::vector<PresentPort> PresentPorts();

// The same into ports, telling a lookup that failed (false: the system's
// device list could not be read) from one that found nothing. The queues
// are there either way, as far as the print service answers.
bool LookUpPresentPorts(std::vector<PresentPort>& ports);

// The queues of the system's print service, after the ports, each as
// PrintQueuePort has it; none when the service does not answer.
void AddPrintQueues(std::vector<PresentPort>& ports);

// A print queue as the list shows it: "printer:caixa", described as
// "Impressora do caixa (pronta, padrão)", its state in Portuguese and the
// default marked.
PresentPort PrintQueuePort(const PrintQueue& queue);

// A queue's state in a few words: "pronta", "parada, não aceita trabalhos",
// "imprimindo, sem papel".
std::string QueueStateWords(const PrintQueueState& state);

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
