#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sim/decoder.h"
#include "sim/event.h"

namespace rq::sim {

// Every command the virtual printer knows, each in one row of
// command_table.cpp: the bytes that name it, its length, the event it makes,
// what it does to the paper and what the log says of it. ESC, GS and US open
// a command whose second byte names it; any other byte is a name of its own.
struct CommandTable {
    // The length of the command that starts these bytes, however few of them
    // have arrived: a name it does not know is a command of its own, with
    // nothing after it.
    static std::size_t Length(std::string_view bytes);

    // Does the whole command of these bytes to the printer, and gives its
    // event; Unknown, having done nothing, when no row takes the bytes.
    static Event Perform(Decoder& printer, std::string bytes);

    // What the log says of an event of a command; "desconhecido" for Unknown.
    static std::string Describe(const Event& event);

private:
    struct Row {
        std::string_view name;  // the opening bytes
        std::size_t length;     // in bytes, parameters included
        EventKind kind;
        const char* log;
        std::string (*logDetails)(const Event& event);  // what follows log, or null
        // Reads the parameters into the event and does the command; false,
        // having done nothing, when the parameters are not a case of this row.
        // The rows of one name are tried in order. Null: always taken, and
        // the printer does nothing.
        bool (*act)(Decoder& printer, Event& event);
    };
    static const Row rows[];
};

}  // namespace rq::sim
