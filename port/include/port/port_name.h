#pragma once

#include <string>
#include <string_view>

namespace rq {

// What the channel hands a port name to the system as, by the same rule its
// Open follows: on Linux COM1..COM9 are /dev/ttyS0..8 and LPT1..LPT9
// /dev/lp0..8; on Windows COM10, LPT10 and above are \\.\COM10 and so on;
// every other name goes as typed. The empty name, the standard output,
// stays empty. Nothing is opened or looked up.
std::string SystemPortName(std::string_view name);

}  // namespace rq
