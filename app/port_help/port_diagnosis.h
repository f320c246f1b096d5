#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "port_help/present_ports.h"

// What the error box says beneath its first line when an action on a port
// failed: where the name led, and the likely cause with what to do, in
// Portuguese. The texts are the same in both windows (this file's .cpp);
// the facts come from each system's file, learnt after the failure without
// opening anything. Texts are UTF-8.
namespace rq {

struct PortHolder {
    std::string program;
    long process = 0;
};

struct PortFacts {
    enum class Target { StandardOutput, Device, File };
    Target target = Target::File;
    std::string typed;   // the name as typed
    std::string tooLong;  // for a name longer than the system takes: its limit ("259 bytes")
    std::string opened;  // what the system was handed: the device COM1 leads to, a file's full path
    std::string leadsTo;  // where a link leads, when opened is one
    bool exists = false;
    bool folder = false;         // opened is a folder
    std::string brokenFolder;    // the first folder on the way that is absent, or not a folder
    bool brokenIsFile = false;   // ... because it is a file
    std::string parentFolder;    // the folder a file that is not there would go in
    PortAccess access;           // of opened, or of parentFolder when opened is not there
    std::vector<PortHolder> holders;    // other programs that have it open or locked
    std::vector<PresentPort> present;   // for a device that is not there: the ports that are
};

// Each system's part: the facts of name after an action on it failed with
// code, looked up only as far as that code needs (the holders for 5 and 32,
// the ports present for a device that is not there, from lookup).
PortFacts GatherPortFacts(int code, std::string_view name, const PortLookup& lookup);

// The lines beneath the box's first line, joined by "\n"; empty when there
// is nothing to add.
std::string DiagnosisText(int code, const PortFacts& facts);

// Both together, for the window: never throws, and gives the empty text when
// the facts cannot be had.
inline std::string PortDiagnosis(int code, std::string_view name, const PortLookup& lookup) noexcept
{
    try {
        return DiagnosisText(code, GatherPortFacts(code, name, lookup));
    } catch (...) {
        return {};
    }
}

// The port field's tooltip: the whole name and, for a name the system hands
// on as another (COM1), the device it reaches.
std::string PortNameHint(std::string_view name);

}  // namespace rq
