#pragma once

// What the channel writes to, one small object per kind: a file (or pipe,
// or device that is no line), a serial line, a network connection, the
// standard output. Each is made by its open (os.h) and knows how to write
// to and let go of what it opened; the channel knows none of them. Those
// opened for an exchange (port_exchange.h) that can answer also read.

#include <chrono>
#include <cstddef>
#include <memory>

#include "port/port_channel.h"
#include "port/port_failure.h"

namespace rq::os {

// The flush rule goes by it: a character device gets each statement at its
// end.
enum class TargetKind { CharacterDevice, DiskFile, Pipe, RemoteFile, Unknown };

class Target {
public:
    Target() = default;
    virtual ~Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    virtual TargetKind Kind() const noexcept = 0;

    // Hands all count bytes to the system; 0 once every byte is accepted.
    // A failure's code comes back, and what the system said of it in said.
    virtual int Write(const unsigned char* bytes, std::size_t count, SystemSaid& said) noexcept = 0;

    // Whether Read can hear anything from it: a device or connection opened
    // for an exchange; never a file, a pipe or the standard output.
    virtual bool CanRead() const noexcept { return false; }

    // Takes what has come in, up to size bytes, waiting for the first until
    // deadline: received is 0 when nothing came in time, or nothing ever
    // will (the other side has ended, or the device cannot be read). A
    // failure's code comes back. Only for a target that CanRead.
    virtual int Read(unsigned char* bytes, std::size_t size, std::chrono::steady_clock::time_point deadline,
                     std::size_t& received, SystemSaid& said) noexcept;

    // Drops whatever has come in and not been read. Only for a target that
    // CanRead.
    virtual int DiscardInput(SystemSaid& said) noexcept;

    // Whether it is a serial line, whose settings the action's line request
    // (line_request.h) was applied to.
    virtual bool HasLine() const noexcept { return false; }

    // Puts back whatever the open changed and closes what the target owns.
    // Called once, last; every step is taken, the first failure reported.
    virtual int Release(SystemSaid& said) noexcept = 0;
};

using TargetPtr = std::unique_ptr<Target, TargetRelease>;

// Releases target and deletes it, whatever the result. (The TargetPtr's own
// release hears nothing the system says.)
int Release(TargetPtr target, SystemSaid& said) noexcept;

}  // namespace rq::os
