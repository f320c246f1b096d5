#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/paper.h"

namespace rq::sim {

enum class EventKind {
    Text,            // printable bytes, up to the next command or the end of the paper line
    LineEnd,         // LF after text: the line is printed
    Feed,            // LF with nothing on the line: the paper is fed
    CarriageReturn,  // CR: moves no paper
    PrintMode,       // ESC ! n
    LineSpacing,     // ESC 3 n
    Initialise,      // ESC @
    Beep,            // ESC BEL
    Cut,             // GS V, ESC i, ESC m: the paper is cut
    DrawerPulse,     // ESC p m t1 t2, DLE DC4 1 m t
    SelfTest,        // US t
    RecordSeparator, // RS alone, as the receipt sends it: the printer ignores it
    Setting,         // how what follows is printed: emphasis, size, alignment, a barcode's height ...
    Printed,         // something printed at once: a feed, a tab, a picture, a barcode
    Status,          // a request the printer answers (answer), or would answer
    Known,           // a command of the printer's set that is framed, not drawn
    Part,            // no command: the paper since the last cut is saved in parts
    Waiting,         // no command: the printer stops or starts printing what arrives
    Unknown,         // any other byte or command, or one cut off by the end of input
};

// One thing the printer did, with the bytes that asked for it, exactly as
// they arrived: all of them up to a length of 32, beyond it the first 16,
// with length counting them all. Only the fields of its kind are set.
struct Event {
    EventKind kind = EventKind::Unknown;
    std::string bytes;
    std::uint64_t length = 0;  // 0: bytes are all of it
    std::string what;          // what the log says it was (see Describe)
    PrintMode mode;        // PrintMode
    int lineSpacing = 0;   // LineSpacing: dots
    CutKind cut = CutKind::Full;
    int drawerPin = 0;     // DrawerPulse: connector pin 2 or 5
    int onMs = 0;          // DrawerPulse: on and off times
    int offMs = 0;
    std::string answer;    // Status: the bytes that go back to the sender
    // Cut, SelfTest and Part: the paper cut off, everything since the last cut.
    std::shared_ptr<const Sheet> sheet;

    std::uint64_t Length() const noexcept { return length ? length : bytes.size(); }
};

// Bytes as upper-case hexadecimal pairs separated by spaces.
std::string Hex(const std::string& bytes);

// What the event was, in Portuguese, for the log.
std::string Describe(const Event& event);

// The log's line for an event: its bytes in brackets (the first of them and
// their count when there are many), then what it was.
std::string LogLine(const Event& event);

}  // namespace rq::sim
