#pragma once

// The operating system under the channel: one thin file per system
// (system_posix.cpp, system_win32.cpp) implements these, and nothing else in
// the channel knows which system it runs on. Every function but SystemName
// returns 0 or the program's error code (error_codes.h), captured where the
// call failed.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "network_name.h"
#include "port/port_channel.h"

namespace rq::os {

using TargetPtr = std::unique_ptr<Target, TargetRelease>;

enum class TargetKind { CharacterDevice, DiskFile, Pipe, RemoteFile, Unknown };

// The longest name either system takes, each counting as it does: in bytes
// on Linux, in UTF-16 units on Windows. Names are UTF-8 text.
constexpr std::size_t LongestName = 259;

// Whether the system can take a non-empty name with no zero byte as it
// stands: 0; 3 when it is longer than LongestName; on Windows 123 for bytes
// that are no UTF-8, which no name typed could be.
int CheckName(std::string_view name) noexcept;

// The path a non-empty name is opened by: the system's own device names for
// Windows' port names (COM1, LPT12) where this system needs one, else the
// name as typed.
std::string SystemName(const char* name);

// Opens a name that CheckName has passed, for writing: a missing file is
// created, an existing one emptied; others may read it but not write it
// meanwhile. A name of a device (on Windows a port or a name under "\\.\")
// is opened as the device it is: never created, and held for this program
// alone.
int OpenForOutput(const char* name, TargetPtr& target) noexcept;

// A TCP connection to a printer on the network (a Network name), made
// within NetworkTimeLimit, trying each address the name has. It is a
// character device: each statement goes out in one send at its end, with
// no delay for small packets. Its Release waits, within the same limit,
// until the printer has taken every byte and closed its side; a printer
// that takes less, or closes early, gives an error there. No lock.
int OpenConnection(const NetworkName& name, TargetPtr& target) noexcept;

// The process's standard output, which the target does not own.
int OpenStandardOutput(TargetPtr& target) noexcept;

TargetKind KindOf(const Target& target) noexcept;

// Hands all count bytes to the system; 0 once every byte is accepted.
int Write(Target& target, const unsigned char* bytes, std::size_t count) noexcept;

// Puts back whatever the open changed on the line and closes what the target
// owns. The target is gone afterwards, whatever the result.
int Release(TargetPtr target) noexcept;

}  // namespace rq::os
