#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

#include "port/line_request.h"
#include "port/port_channel.h"

namespace rq {

// A port opened for reading and writing, to ask the printer how it is: the
// only use that reads (the actions write alone, PortChannel).
//
// Only what can answer is opened: a serial line, another character device
// (a USB printer, /dev/usb/lp0), a printer on the network. A file, the
// standard output or a print queue (which takes jobs and gives nothing
// back) is refused before anything opens; nothing is ever created or
// emptied. The target is claimed for this program alone, as the channel
// claims it; a serial line passes every byte as it comes, both ways, until
// Close puts it back as it was.
//
// Operations never throw: a failure is latched in PendingError() with its
// facts, as the channel's are, and the caller runs Check() after every Open,
// Ask, Receive and Close. Whoever opens an exchange closes it; the
// destructor releases one never closed.
class PortExchange {
public:
    // Why Open opened nothing, with no failure: nothing there can answer.
    enum class Refusal {
        None,
        File,            // a file or pipe, or a name that would be one
        StandardOutput,  // the empty name
        Device,          // a device this system reads no answer from (Windows: any but a serial port)
        PrintQueue,      // a print queue of the system's print service
    };

    PortExchange() noexcept;
    ~PortExchange();
    PortExchange(const PortExchange&) = delete;
    PortExchange& operator=(const PortExchange&) = delete;

    // What the next Open asks of a serial line (line_request.h).
    void AskLine(const LineRequest& line) noexcept { line_ = line; }

    // Reads name as PortChannel::Open does and opens what it names, unless
    // refused; on failure nothing stays open and the code is pending.
    Refusal Open(std::string_view name);

    bool IsOpen() const noexcept { return target_ != nullptr; }
    const PortAddress& Address() const noexcept { return address_; }
    // As PortChannel::LineApplied.
    bool LineApplied() const noexcept { return lineApplied_; }

    // Drops what came in before, then sends every byte at once: the answer
    // read next is the question's.
    void Ask(const unsigned char* bytes, std::size_t count);

    // Waits at most wait for the first byte of an answer, and takes what
    // has come then, up to size bytes: their count, 0 when nothing came.
    std::size_t Receive(unsigned char* bytes, std::size_t size, std::chrono::milliseconds wait);

    // Puts back what Open changed, drops what was neither sent nor read,
    // and releases the target (on every path).
    void Close();

private:
    void Latch(int errorCode, PortStep step, SystemSaid said = {}) const noexcept;

    PortAddress address_;
    LineRequest line_;
    bool lineApplied_ = false;
    std::unique_ptr<os::Target, os::TargetRelease> target_;
};

}  // namespace rq
