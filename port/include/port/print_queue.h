#pragma once

#include <string>
#include <string_view>
#include <vector>

// The queues of the system's print service (CUPS on Linux, the spooler on
// Windows), as the port channel reaches them by printer:NAME and the port
// list shows them. Each system's file asks its service; nothing is printed.
// Texts are UTF-8, as the service gives them.
namespace rq {

// A queue's state, as the service reports it.
struct PrintQueueState {
    bool stopped = false;   // CUPS: stopped (cupsdisable); Windows: paused. Jobs wait.
    bool accepting = true;  // CUPS: takes new jobs (cupsaccept, cupsreject); Windows: not being deleted
    bool printing = false;  // busy with a job
    // What the service knows of the printer itself, where it knows it.
    bool offline = false;
    bool paperOut = false;
    bool paperJam = false;
    bool doorOpen = false;
    bool error = false;     // another error of the printer's
    std::string message;    // CUPS: the queue's state message, as CUPS gives it
};

struct PrintQueue {
    std::string name;         // as the service names it
    std::string description;  // CUPS: its description (lpadmin -D); Windows: its comment
    // Where it prints: CUPS its device URI, without any user or password;
    // Windows its port ("USB001", "IP_192.168.0.50").
    std::string printsTo;
    bool isDefault = false;   // the user's default queue
    PrintQueueState state;
};

// The queues present, in the service's order, and 0; or the code of why
// the service could not be asked (1722: not running), and no queue. May
// throw std::bad_alloc.
struct PrintQueueList {
    int error = 0;
    std::vector<PrintQueue> queues;
};
PrintQueueList ListPrintQueues();

// One queue by its name, matched as the service matches names: 0 and the
// queue; 1801 for none of that name; or why the service could not be
// asked. May throw std::bad_alloc.
int FindPrintQueue(std::string_view name, PrintQueue& queue);

// Where the service was asked, for whoever tells why it did not answer:
// CUPS's server as libcups reaches it ("/run/cups/cups.sock",
// "localhost:631"); empty on Windows, whose spooler is the machine's own.
std::string PrintServiceAddress();

}  // namespace rq
