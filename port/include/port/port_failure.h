#pragma once

#include <string>

#include "port/line_request.h"
#include "port/port_address.h"
#include "port/print_queue.h"

// What the channel knew when a step on a port failed, carried with its
// code (EInOutError::Failure), so that whoever tells the user why reads the
// facts instead of working them out again.
namespace rq {

enum class PortStep { Open, Write, Close, Read };

// Another program's claim that refused the port or file.
struct PortClaim {
    enum class Kind {
        None,
        Flock,          // flock
        RecordLock,     // fcntl or lockf
        ExclusiveMode,  // a terminal held in exclusive mode
        LockFile,       // a serial tool's lock file naming a live process
    };
    Kind kind = Kind::None;
    long process = 0;      // the holder's process number, where the claim names one
    std::string lockFile;  // the lock file's path
};

// What a printer on the network did.
enum class PeerEvent {
    None,
    NameUnknown,       // its name is not known (11001, 11004)
    NameServerSilent,  // the name server did not answer in time (11002)
    NameServerFailed,  // the name server failed (11003)
    Unreachable,       // no way to its address (10050, 10051, 10064, 10065)
    Refused,           // nothing takes connections on that port (10061)
    NoAnswer,          // no answer to the connection in time (10060)
    StoppedTaking,     // took no byte more in time (10060 at a write)
    Reset,             // reset the connection (10054)
    ClosedEarly,       // closed before it had taken every byte (10054 at the close)
    DidNotClose,       // did not take everything and close in time (10060 at the close)
    Other,             // any other failure
};

// What the system's print service said of a print queue.
struct QueueSaid {
    std::string service;       // where it was asked (PrintServiceAddress)
    bool noLibrary = false;    // Linux: CUPS's library, libcups.so.2, is not installed
    bool stateKnown = false;   // state below is the queue's own, as reported
    PrintQueueState state;
    std::string message;       // what the service said of the failure, as it said it
};

// What the system said at the moment a step failed.
struct SystemSaid {
    std::string missingFolder;  // the first folder on the way that is not there...
    bool fileInTheWay = false;  // ...or is a file, not a folder
    bool missingShare = false;  // ...or is a network share (\\server\share) that is not found
    bool noHardware = false;    // the device node was reached, with nothing behind it
    PortClaim claim;            // who refused the port or file
    PeerEvent peer = PeerEvent::None;
    std::string peerAddress;    // the numeric address the printer was tried at
    QueueSaid queue;            // of a print queue
    LineSetting lineRefused = LineSetting::None;  // what a serial line did not take of the action's request
};

struct PortFailure {
    int code = 0;  // as PendingError had it
    PortStep step = PortStep::Open;
    PortAddress address;  // what the channel read its name as
    SystemSaid said;
};

}  // namespace rq
