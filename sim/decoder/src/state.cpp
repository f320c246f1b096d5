#include "sim/state.h"

namespace rq::sim {

bool PrinterState::operator==(const PrinterState& other) const noexcept
{
    return offLine == other.offLine && coverOpen == other.coverOpen && paperNearEnd == other.paperNearEnd &&
           paperOut == other.paperOut && drawerOpen == other.drawerOpen && cutterError == other.cutterError;
}

// Bits 1 and 4 are fixed on in every answer to DLE EOT, bits 0 and 7 off.
unsigned char RealTimeStatus(const PrinterState& state, bool drawerPulsing, int n)
{
    unsigned char status = 0x12;
    switch (n) {
    case 1:
        // Bit 2: the drawer's pin 3 high; bit 3: off line.
        if (state.drawerOpen || drawerPulsing)
            status |= 0x04;
        if (!state.Prints())
            status |= 0x08;
        break;
    case 2:
        // Bit 2: cover open; bit 5: stopped by paper end; bit 6: an error.
        if (state.coverOpen)
            status |= 0x04;
        if (state.paperOut)
            status |= 0x20;
        if (state.cutterError)
            status |= 0x40;
        break;
    case 3:
        // Bit 3: cutter error.
        if (state.cutterError)
            status |= 0x08;
        break;
    case 4:
        // Bits 2 and 3: the near-end sensor finds no paper, which it does
        // not either when the roll has run out; bits 5 and 6: the end sensor.
        if (state.paperNearEnd || state.paperOut)
            status |= 0x0C;
        if (state.paperOut)
            status |= 0x60;
        break;
    default:
        break;
    }
    return status;
}

unsigned char TransmitStatus(const PrinterState& state, bool drawerPulsing, int n)
{
    if (n == 2)
        return state.drawerOpen || drawerPulsing ? 0x01 : 0x00;
    unsigned char status = 0;
    if (state.paperNearEnd || state.paperOut)
        status |= 0x03;
    if (state.paperOut)
        status |= 0x0C;
    return status;
}

std::string StateText(const PrinterState& state)
{
    std::string text;
    const auto add = [&text](bool on, const char* name) {
        if (on)
            text += text.empty() ? name : std::string(", ") + name;
    };
    add(state.offLine, "fora de linha");
    add(state.coverOpen, "tampa aberta");
    add(state.paperOut, "sem papel");
    add(state.paperNearEnd && !state.paperOut, "pouco papel");
    add(state.drawerOpen, "gaveta aberta");
    add(state.cutterError, "erro na guilhotina");
    return text.empty() ? "normal" : text;
}

}  // namespace rq::sim
