#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rq {

// The longest port name either system takes, each counting as it does: in
// bytes on Linux, in UTF-16 units on Windows.
constexpr std::size_t LongestPortName = 259;

// Why a name meant for a printer on the network reaches nothing.
enum class NetworkNameFault {
    None,
    NoHost,          // "tcp://", "tcp://:9100"
    Space,           // a space anywhere in it
    NoPort,          // a colon with nothing after it
    PortZero,
    PortOutOfRange,  // above 65535
    PortNotANumber,  // letters, signs or more after the digits
    IncompleteIpv4,  // digits and dots of fewer than four parts ("1.2.3")
    InvalidIpv4,     // a part above 255, of four digits, or more than four parts
    InvalidIpv6,     // brackets that hold no IPv6 address
    InvalidHostName, // a character no host name has, or dots out of place
};

// Why a print queue's name reaches no queue.
enum class QueueNameFault {
    None,
    Empty,             // "printer:" alone
    ControlCharacter,  // a tab, a line break or another control character, which no queue's name has
};

// Why a name is refused before anything is opened. Each has its code: 3 for
// the first four and a malformed queue name, 123 for bytes of no character,
// 2 for a name that would land in /dev.
enum class NameRefusal {
    None,
    ZeroByte,              // the system would cut the name there
    TooLong,               // longer than LongestPortName, as the system counts
    MalformedNetworkName,  // see NetworkNameFault
    NotText,               // Windows: bytes of no UTF-8 character, which no name typed could be
    LandsInDevices,        // Linux: a missing name whose folder is /dev or below, where nothing is made
    MalformedQueueName,    // see QueueNameFault
};

// A printer on the network, as named.
struct NetworkPeer {
    std::string host;      // as the resolver takes it: no brackets
    unsigned port = 0;
    bool numeric = false;  // an address, which needs no name lookup

    // HOST:PORT, an IPv6 address in brackets.
    std::string Text() const;
};

// What a typed port name means on this system: one reading of it, that the
// channel opens by and the windows and the command line report.
struct PortAddress {
    enum class Kind {
        StandardOutput,  // the empty name
        Network,         // tcp://HOST[:PORT] or A.B.C.D:PORT
        Device,          // opened as the device it is: never created
        File,            // created or emptied
        PrintQueue,      // printer:NAME, a queue of the system's print service (CUPS, the spooler)
    };

    Kind kind = Kind::File;
    std::string typed;   // the name as typed, UTF-8
    // The name the system is handed: the device a port name stands for on
    // this system (COM1 is /dev/ttyS0 on Linux; COM12 \\.\COM12, and
    // COM1.txt \\.\COM1 where Windows reads it so); a print queue's name,
    // as typed after "printer:"; else the name as typed.
    std::string system;
    // Where it is: the full path as the system makes it (Linux: the working
    // folder put before a relative name, dots and doubled slashes gone;
    // Windows: its full-path call, "\\.\COM1" for a device).
    std::string path;
    // Linux: where it really lands, when a symbolic link on the way leads
    // elsewhere than path.
    std::string leadsTo;
    // Linux: a file whose name looks like a port's (or a device's name with
    // spaces at its end), and the port it likely meant: "/dev/ttyUSB0" for
    // ttyUSB0, dev/ttyUSB0 or "/dev/ttyUSB0 ", "/dev/ttyS9" for COM10, "COM1"
    // for COM01 or "COM1 "; else empty.
    std::string meantPort;
    NetworkPeer peer;     // of a network name
    NameRefusal refusal = NameRefusal::None;
    NetworkNameFault networkFault = NetworkNameFault::None;
    QueueNameFault queueFault = QueueNameFault::None;
    int refusalCode = 0;  // the code a refused name fails with

    bool Refused() const noexcept { return refusal != NameRefusal::None; }
    // A name the system is handed as another: COM1 as /dev/ttyS0.
    bool Mapped() const { return kind == Kind::Device && system != typed; }
};

// Reads typed, UTF-8 text, by this system's rules. Looks at the file system
// (where a name leads, whether it is there) but opens and looks up nothing.
// May throw std::bad_alloc.
PortAddress ReadPortName(std::string_view typed);

}  // namespace rq
