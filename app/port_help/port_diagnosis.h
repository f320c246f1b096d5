#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "port/in_out_error.h"
#include "port/port_failure.h"
#include "port_help/present_ports.h"

// What the error box says beneath its first line when an action on a port
// failed: where the name led, and the likely cause with what to do, in
// Portuguese. The texts are the same in both windows (this file's .cpp);
// the facts are the failure's own (port_failure.h), and what only the
// program looks up (who holds a port, who may write it, the ports present)
// each system's file learns after the failure, keyed by the failure's
// address, without opening anything. Texts are UTF-8.
namespace rq {

struct PortHolder {
    std::string program;
    long process = 0;
};

struct PortFacts {
    enum class Target { StandardOutput, Device, File, Network, PrintQueue };
    Target target = Target::File;
    std::string typed;   // the name as typed
    std::string tooLong;  // for a name longer than the system takes: its limit ("259 bytes")
    bool zeroByte = false;  // the name holds one
    std::string opened;  // a device or file's full path; a network printer as HOST:PORT
    std::string reaches;  // the device a name the system hands on as another reaches (COM1: /dev/ttyS0)
    std::string leadsTo;  // where a link on the way leads
    bool landsInDevices = false;  // refused: it would be made in /dev, where nothing is
    NetworkNameFault networkFault = NetworkNameFault::None;  // why a network name is malformed
    PeerEvent peerEvent = PeerEvent::None;  // what a printer on the network did
    std::string peerAddress;  // the numeric address a printer's name was tried at
    bool exists = false;
    bool folder = false;         // opened is a folder
    std::string brokenFolder;    // the first folder on the way that is absent, or not a folder
    bool brokenIsFile = false;   // ... because it is a file
    bool brokenIsShare = false;  // ... a network share (\\server\share) that is not found
    std::string meantPort;       // a file whose name looks like a port's: that port (ttyUSB0: /dev/ttyUSB0)
    std::string parentFolder;    // the folder a file that is not there would go in
    PortAccess access;           // of opened, or of parentFolder when opened is not there
    std::string terminalOwner;   // opened is a pseudo-terminal of another user, the user not allowed: that user
    std::vector<PortHolder> holders;    // other programs that have it open or locked
    std::string lockFile;        // a serial tool's lock file that claims the line...
    PortHolder lockHolder;       // ...and the live process it names
    std::vector<PresentPort> present;   // for a device or queue that is not there: the ports or queues that are
    // A print queue's: CUPS's (Linux) or the Windows spooler's; why its name
    // is malformed; what the service said (where it was asked, its
    // library missing, the queue's state, its own words).
    bool cups = false;
    QueueNameFault queueFault = QueueNameFault::None;
    QueueSaid queue;
};

// The facts of a failure: its own, and what the system tells of its address
// now, looked up only as far as its code needs (the holders for 5 and 32,
// the ports present for a device that is not there, from lookup).
PortFacts GatherPortFacts(const PortFailure& failure, const PortLookup& lookup);

// Each system's part of it (port_diagnosis_linux.cpp, ..._win32.cpp).
void AddSystemFacts(const PortFailure& failure, const PortLookup& lookup, PortFacts& facts);

// The lines beneath the box's first line, joined by "\n": where the name
// led, then what the facts tell of the cause and what to do, or else the
// error table's likely cause and what to check for code (error_texts.h),
// with a print queue's state as its service tells it before what to
// check; empty when there is nothing to add. Text from outside the program goes
// through ShownText (shown_text.h).
std::string DiagnosisText(int code, const PortFacts& facts);

// Both together, for the window: never throws, and gives the empty text for
// a bare code, which has no facts, and when the facts cannot be had.
inline std::string PortDiagnosis(const EInOutError& error, const PortLookup& lookup) noexcept
{
    try {
        const PortFailure* failure = error.Failure();
        return failure ? DiagnosisText(failure->code, GatherPortFacts(*failure, lookup)) : std::string();
    } catch (...) {
        return {};
    }
}

// The port field's tooltip: the whole name and, for a name the system hands
// on as another (COM1), the device it reaches; or device, where the system
// tells which one it is; for a print queue, what it prints to, asked of the
// print service.
std::string PortNameHint(const PortAddress& address, const std::string& device = {});

}  // namespace rq
