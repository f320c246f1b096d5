#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "port/port_address.h"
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
    enum class Target { StandardOutput, Device, File, Network };
    Target target = Target::File;
    std::string typed;   // the name as typed
    std::string tooLong;  // for a name longer than the system takes: its limit ("259 bytes")
    bool zeroByte = false;  // the name holds one
    std::string opened;  // a device or file's full path; a network printer as HOST:PORT
    std::string reaches;  // the device a name the system hands on as another reaches (COM1: /dev/ttyS0)
    std::string leadsTo;  // where a link on the way leads
    bool landsInDevices = false;  // refused: it would be made in /dev, where nothing is
    NetworkNameFault networkFault = NetworkNameFault::None;  // why a network name is malformed
    bool exists = false;
    bool folder = false;         // opened is a folder
    std::string brokenFolder;    // the first folder on the way that is absent, or not a folder
    bool brokenIsFile = false;   // ... because it is a file
    std::string parentFolder;    // the folder a file that is not there would go in
    PortAccess access;           // of opened, or of parentFolder when opened is not there
    std::vector<PortHolder> holders;    // other programs that have it open or locked
    std::vector<PresentPort> present;   // for a device that is not there: the ports that are
};

// The facts of address after an action on it failed with code: what the
// address says, and what the system tells of it now, looked up only as far
// as that code needs (the holders for 5 and 32, the ports present for a
// device that is not there, from lookup).
PortFacts GatherPortFacts(int code, const PortAddress& address, const PortLookup& lookup);

// Each system's part of it (port_diagnosis_linux.cpp, ..._win32.cpp), on
// the facts of the address alone.
void AddSystemFacts(int code, const PortAddress& address, const PortLookup& lookup, PortFacts& facts);

// The lines beneath the box's first line, joined by "\n"; empty when there
// is nothing to add.
std::string DiagnosisText(int code, const PortFacts& facts);

// Both together, for the window: never throws, and gives the empty text when
// the facts cannot be had.
inline std::string PortDiagnosis(int code, std::string_view name, const PortLookup& lookup) noexcept
{
    try {
        return DiagnosisText(code, GatherPortFacts(code, ReadPortName(name), lookup));
    } catch (...) {
        return {};
    }
}

// The port field's tooltip: the whole name and, for a name the system hands
// on as another (COM1), the device it reaches.
std::string PortNameHint(const PortAddress& address);

}  // namespace rq
