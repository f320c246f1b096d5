#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "port/line_request.h"
#include "port/port_address.h"
#include "port/port_failure.h"

namespace rq {

namespace os {
class Target;
struct TargetRelease {
    void operator()(Target* target) const noexcept;
};
}  // namespace os

// The error latched by channel operations on the calling thread; 0 when none
// is pending. A new error replaces the one pending. Beside it the channel
// keeps the failure's facts (port_failure.h), for as long as the code is
// theirs: a code set here directly raises with only the code.
int& PendingError() noexcept;

// Raises EInOutError for the pending error, if any, with its facts, and
// clears both.
void Check();

// A write-only, buffered byte channel on a port or file opened by name.
//
// Operations never throw: a failure is latched in PendingError(), and the
// caller runs Check() after every Open, every statement and every Close.
// A statement is the run of WriteText/WriteByte calls ended by EndLine or
// EndStatement. On a character device each statement is written out at its
// end (in one write when it fits the 128-byte buffer); on files and pipes the
// bytes go out in 128-byte pieces and at Close.
//
// Whoever opens a channel closes it. The destructor releases a target that
// was never closed, without writing what is buffered.
class PortChannel {
public:
    // Room for the longest name either system takes, as UTF-8, and a zero:
    // Windows' 259 UTF-16 units take up to 3 bytes each (Linux counts 259
    // bytes).
    static constexpr std::size_t NameCapacity = 3 * LongestPortName + 1;
    static constexpr std::size_t BufferSize = 128;

    PortChannel() noexcept;
    ~PortChannel();
    PortChannel(const PortChannel&) = delete;
    PortChannel& operator=(const PortChannel&) = delete;

    // Opens name for output, as ReadPortName reads it: the empty name is the
    // standard output (never released by Close); tcp://HOST[:PORT] and
    // A.B.C.D:PORT a printer on the network, a character device (a
    // malformed one gives 3 and reaches nothing); anything else, UTF-8 text,
    // goes to the system as typed, every character, or as the device a port
    // name stands for. A name longer than the system takes (259 bytes on
    // Linux, 259 UTF-16 units on Windows) or with a zero byte fails with 3.
    // printer:NAME is a queue of the system's print service: the bytes go
    // into one raw job named jobTitle, which Close hands over (no other kind
    // of target has a use for the title). On failure the channel stays
    // closed and the code is pending.
    void Open(std::string_view name, std::string_view jobTitle = {});

    // What every later Open asks of a serial line for the action, put back
    // at Close (line_request.h); none at first. Other targets take none.
    void AskLine(const LineRequest& line) noexcept { line_ = line; }
    // Whether the last Open set a serial line as asked: false when nothing
    // was asked, or the target has no line settings.
    bool LineApplied() const noexcept { return lineApplied_; }

    void WriteText(std::string_view text);
    void WriteByte(unsigned char byte);
    void EndLine();  // CR LF, then EndStatement()
    void EndStatement();

    // Writes what is buffered, then releases the target (on every path).
    void Close();

    bool IsOpen() const noexcept { return target_ != nullptr; }
    bool FlushesAtStatementEnd() const noexcept { return flushAtStatementEnd_; }
    const char* Name() const noexcept { return name_; }
    // What the last Open read its name as, refused or not.
    const PortAddress& Address() const noexcept { return address_; }

    // The bytes the system has accepted since Open: those of every write it
    // completed; a failed write's bytes are lost and not counted.
    std::size_t BytesWritten() const noexcept { return bytesWritten_; }

private:
    int Flush();
    void Latch(int errorCode, PortStep step, SystemSaid said = {}) const noexcept;

    char name_[NameCapacity] = {};
    PortAddress address_;
    unsigned char buffer_[BufferSize] = {};
    std::size_t position_ = 0;
    std::size_t bytesWritten_ = 0;
    bool flushAtStatementEnd_ = false;
    LineRequest line_;
    bool lineApplied_ = false;
    std::unique_ptr<os::Target, os::TargetRelease> target_;
};

}  // namespace rq
