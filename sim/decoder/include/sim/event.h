#pragma once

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
    Cut,             // GS V m
    DrawerPulse,     // ESC p m t1 t2
    SelfTest,        // US t
    RecordSeparator, // RS alone, as the receipt sends it: the printer ignores it
    Unknown,         // any other byte or command, or one cut off by the end of input
};

// One thing the printer did, with the bytes that asked for it, exactly as
// they arrived. Only the fields of its kind are set.
struct Event {
    EventKind kind = EventKind::Unknown;
    std::string bytes;
    PrintMode mode;        // PrintMode
    int lineSpacing = 0;   // LineSpacing: dots
    CutKind cut = CutKind::Full;
    int drawerPin = 0;     // DrawerPulse: connector pin 2 or 5
    int onMs = 0;          // DrawerPulse: on and off times, 2 ms a unit
    int offMs = 0;
    // Cut and SelfTest: the paper cut off, everything since the last cut.
    std::shared_ptr<const Sheet> sheet;
};

// Bytes as upper-case hexadecimal pairs separated by spaces.
std::string Hex(const std::string& bytes);

// What the event was, in Portuguese, for the log.
std::string Describe(const Event& event);

// The log's line for an event: its bytes in brackets, then what it was.
std::string LogLine(const Event& event);

}  // namespace rq::sim
