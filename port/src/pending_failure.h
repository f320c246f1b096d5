#pragma once

// The failure latched on the calling thread (PendingError and Check, in
// port_channel.h), with its facts: the channel's and the exchange's alike.

#include <string_view>

#include "port/port_failure.h"

namespace rq {

// Latches errorCode, unless 0, with what the step on address met. Without
// room for the facts the code still stands, alone.
void LatchFailure(int errorCode, PortStep step, const PortAddress& address, SystemSaid said) noexcept;

// Reads name into address (ReadPortName) for an open: false, with the
// failure latched, for a name that is refused or that there was no memory
// to read.
bool ReadForOpen(std::string_view name, PortAddress& address) noexcept;

}  // namespace rq
