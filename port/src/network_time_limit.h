#pragma once

#include <chrono>

namespace rq::os {

// Connecting, name lookup included, takes at most this long; so does the
// close, and so does a send that the printer takes no byte of: the
// program's 5 seconds unless set here. Tests that wait it out set a fraction
// of a second; a limit of zero or less sets the program's own again.
std::chrono::milliseconds NetworkTimeLimit() noexcept;
void SetNetworkTimeLimit(std::chrono::milliseconds limit) noexcept;

}  // namespace rq::os
