#pragma once

// A pseudo-terminal whose other end answers the status requests DLE EOT n
// (10 04 n) as the test chooses, as a printer on a serial line would: on a
// thread of its own, until it is stopped. It keeps every byte that reached
// it and, at each request, the terminal's settings as the program had set
// them then. POSIX only.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

#include "targets.h"

namespace rq::test {

class AnsweringTerminal {
public:
    // answers[n - 1]: the bytes sent back for DLE EOT n, at once; an empty
    // one, or none, leaves that request unanswered.
    explicit AnsweringTerminal(std::vector<std::string> answers);
    ~AnsweringTerminal();
    AnsweringTerminal(const AnsweringTerminal&) = delete;
    AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

    const std::string& DeviceName() const { return terminal_.DeviceName(); }
    // The terminal side, which the test keeps open: its settings are the
    // line's.
    int TerminalSide() const { return terminal_.TerminalSide(); }

    // Sends bytes unasked, and waits until the line has them to read.
    void Say(const std::string& bytes);

    // Ends the answering; what has reached the other end by then is all in
    // Received(). Once the program has ended, that is everything it sent.
    void Stop();
    // After Stop.
    const std::string& Received() const { return received_; }
    std::vector<termios> SettingsAtRequests() const;

private:
    void Answer();
    void Take(const char* bytes, std::size_t count);

    std::vector<std::string> answers_;
    PseudoTerminal terminal_;
    int master_;
    int stop_[2] = {-1, -1};
    std::string received_;
    std::size_t scanned_ = 0;
    mutable std::mutex mutex_;
    std::vector<termios> settings_;
    std::thread thread_;
};

// The settings as tcgetattr gives them, every byte compared: a struct filled
// from zero, so that padding compares too.
termios SettingsOf(int fd);
bool SameBytes(const termios& a, const termios& b);

}  // namespace rq::test
