#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet_files.h"
#include "sim/decoder.h"

namespace rq::sim {

// The virtual printer behind its lines: the decoder, the answers it sends
// back on the line the request came by, the log, and the files of each
// sheet cut. A sheet's picture is drawn a strip at a time (Work) while the
// lines are read; the log keeps its order all the same: what comes after a
// cut is logged after the line that says where its paper went.
//
// The cost is bounded: while a few sheets wait to be drawn, or the log
// behind them has grown, or 16 KiB wait for the printer to print again, the
// printer takes no more bytes (Pending), as a printer with a full buffer,
// until drawing has caught up or the state lets it print.
class Printer {
public:
    enum class Line { Terminal, Network };
    using Answer = std::function<void(Line line, const std::string& bytes)>;

    Printer(std::string folder, const PrinterState& state, Answer answer);

    // Bytes from a line: as many as the printer takes now, the rest waits.
    void Receive(std::string_view bytes, Line line);
    // Bytes received and not yet taken: read nothing more until they are.
    bool Pending() const noexcept { return pendingAt_ < pending_.size() || decoder_.Unread(); }
    // Whether drawing is waiting to be done.
    bool Working() const noexcept { return !savings_.empty(); }
    // Draws the next strip of the picture being drawn, and takes what waits
    // when it can.
    void Work();

    const PrinterState& State() const noexcept { return decoder_.State(); }
    void SetState(const PrinterState& state);
    // A line of the log, in its place behind the sheets being saved.
    void Log(std::string line);

    // At the end: what the decoder still holds, then the sheets still to be
    // drawn, until deadline; sheets it has no time to draw keep their text.
    // Bytes received and not taken are dropped. cutOff: a sender was cut
    // off, which the log says last.
    void Finish(std::chrono::steady_clock::time_point deadline, bool cutOff);

private:
    struct Saving {
        std::unique_ptr<SheetFiles::Saving> files;
        std::shared_ptr<const Sheet> sheet;
        std::size_t logged = 0;  // lines of the log that wait behind it
    };

    void Take(const std::vector<Event>& events);
    void TakePending();
    bool Full() const noexcept;
    void Saved(Saving& saving, bool withPicture);
    void Release();

    Decoder decoder_;
    SheetFiles files_;
    Answer answer_;
    Line line_ = Line::Terminal;  // where the bytes being decoded came from
    std::string pending_;
    std::size_t pendingAt_ = 0;
    std::deque<Saving> savings_;
    std::deque<std::string> waiting_;  // log lines behind the savings
    std::size_t waitingBytes_ = 0;
};

}  // namespace rq::sim
