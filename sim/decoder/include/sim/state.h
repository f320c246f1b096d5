#pragma once

#include <string>

namespace rq::sim {

// What the virtual printer's sensors say. Paper out, the cover open, off
// line or an error stop the printing: what comes in then waits, and only
// the real-time requests are answered, as by a real printer.
struct PrinterState {
    bool offLine = false;       // taken off line by hand
    bool coverOpen = false;
    bool paperNearEnd = false;
    bool paperOut = false;
    bool drawerOpen = false;    // as set: the drawer's switch reads open
    bool cutterError = false;   // the cutter is stuck: recovered by DLE ENQ 1 or 2

    bool Prints() const noexcept { return !offLine && !coverOpen && !paperOut && !cutterError; }
    bool operator==(const PrinterState& other) const noexcept;
    bool operator!=(const PrinterState& other) const noexcept { return !(*this == other); }
};

// The one status byte of each request, by the standard layout of the
// command set: DLE EOT 1 (printer), 2 (off-line cause), 3 (error cause),
// 4 (roll paper sensor); GS r 1 (paper sensors) and 2 (drawer). The drawer
// reads open while the state says so or while a pulse lasts (drawerPulsing).
unsigned char RealTimeStatus(const PrinterState& state, bool drawerPulsing, int n);
unsigned char TransmitStatus(const PrinterState& state, bool drawerPulsing, int n);

// The state in Portuguese, for the log: "normal", "sem papel, tampa aberta".
std::string StateText(const PrinterState& state);

}  // namespace rq::sim
