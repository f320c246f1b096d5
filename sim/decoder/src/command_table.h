#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/decoder.h"
#include "sim/event.h"

namespace rq::sim {

// What a command needs next, given the bytes of it kept so far (its name,
// its parameters and the counts it carries) and the number of payloads it
// has had: more of those bytes, a payload of a given length (not kept with
// them), a payload that ends with NUL, or nothing more.
struct Step {
    enum Kind { Header, Payload, UntilNul, Done };
    Kind kind = Done;
    std::uint64_t count = 0;  // Header: kept bytes in all; Payload: its length; UntilNul: at most
};

struct CommandTable;

// A command as it comes in.
struct Decoder::Command {
    const void* row = nullptr;  // CommandTable::Row; null while the name is incomplete, or unknown
    bool named = false;
    std::string kept;           // name and parameters
    std::string payload;        // as much of the payloads as is kept
    std::string head;           // its first bytes, for the log
    std::uint64_t length = 0;   // bytes taken so far
    std::uint64_t payloadLeft = 0;
    std::uint64_t untilNul = 0;  // bytes of an UntilNul payload taken
    bool inPayload = false;
    std::size_t segment = 0;    // payloads had
    bool oversized = false;     // its payload was more than is kept
    bool doneAtArrival = false;  // a real-time command done while the printer waited

    // A raster image on its way onto the paper, row by row.
    struct Raster {
        bool started = false;
        bool valid = false;
        int widthBytes = 0;
        int rows = 0;
        int scaleX = 1;
        int scaleY = 1;
        int rowsDone = 0;
        std::string row;
        Bitmap chunk;
    } raster;

    // Ready for the next command, keeping what the strings hold.
    void Reset();
};

// Every command the virtual printer knows, each in one row of
// command_table.cpp: the bytes that name it, how its length is found, the
// event it makes, what it does to the paper and what the log says of it.
// ESC, GS, FS, DLE and US open a command whose second byte names it; any
// other byte is a name of its own.
struct CommandTable {
    struct Row {
        std::string_view name;
        Step (*frame)(std::string_view kept, std::size_t segment);
        EventKind kind;
        const char* log;  // what the log says; the act may add to it
        // Reads the parameters into the event and does the command; false,
        // having done nothing, when the parameters are not a case of this
        // row. The rows of one name are tried in order; the first one's frame
        // frames them all. Null: always taken, and the printer does nothing.
        bool (*act)(Decoder& printer, Decoder::Command& command, Event& event) = nullptr;
        // Takes each piece of the payload as it arrives, instead of keeping it.
        void (*stream)(Decoder& printer, Decoder::Command& command, std::string_view bytes) = nullptr;
        // Done on arrival, even while the printer waits (DLE EOT, DLE ENQ, DLE DC4).
        bool realTime = false;
    };

    // The length of a command's name that starts with this byte.
    static std::size_t NameLength(unsigned char first);
    // The first row of this name, or null.
    static const Row* Find(std::string_view name);
    // Does the whole command to the printer and gives its event; Unknown,
    // having done nothing, when no row takes it.
    static Event Perform(Decoder& printer, Decoder::Command& command);

    static const Row rows[];
    static const std::size_t rowCount;
};

// Payloads longer than this are framed but not kept, nor drawn.
constexpr std::size_t KeptPayload = 1 << 20;

}  // namespace rq::sim
