#pragma once

#include <chrono>

namespace rq::os {

// Connecting, name lookup included, takes at most this long; so does a send
// that the printer takes no byte of, and so does the wait at the close for
// the printer's system to acknowledge every byte: the program's 5 seconds
// unless set here. Tests that wait it out set a fraction of a second; a
// limit of zero or less sets the program's own again.
std::chrono::milliseconds NetworkTimeLimit() noexcept;
void SetNetworkTimeLimit(std::chrono::milliseconds limit) noexcept;

// Once every byte is acknowledged, the close waits this much longer for the
// printer to close its side or reset the connection: about a second, unless
// set here, and the same way back to it.
std::chrono::milliseconds NetworkCloseWait() noexcept;
void SetNetworkCloseWait(std::chrono::milliseconds wait) noexcept;

}  // namespace rq::os
