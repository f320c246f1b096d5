#pragma once

// A terminal the channel writes to (serial_line_posix.cpp): by name a serial
// line, claimed for the action; as the standard output, only its settings.

#include <string>

#include <termios.h>

#include "descriptor_posix.h"
#include "port/line_request.h"
#include "target.h"

namespace rq::os {

// What the channel changes on a terminal for an action, and puts back
// exactly: the output processing Linux does by default (LF to CR LF), which
// the printer must not get; for an exchange the input's too (no echo, no
// line editing, no translation), so that the printer's answers arrive as
// sent; and what the action's line request asks. Nothing else on the line
// is touched, and nothing at all when it is as wanted already.
class LineSettings {
public:
    // settings: the terminal's as it was found. The settings are read back
    // afterwards: a line that kept another value than the request asked
    // gives InvalidParameter, with the setting in refused. Whatever was
    // changed is put back by DrainAndPutBack, a failed Take's too.
    int Take(int fd, const termios& settings, bool exchange, const LineRequest& line, LineSetting& refused) noexcept;
    int Take(int fd, const termios& settings) noexcept;
    // After a Take: waits until the line has sent everything (after an
    // exchange drops instead what was neither sent nor read), then puts the
    // settings back.
    int DrainAndPutBack(int fd) noexcept;

private:
    bool drain_ = false;
    bool exchange_ = false;
    bool restore_ = false;
    termios saved_{};
};

// A serial line opened by name (path, as typed or as a port name stands for
// it), found to be a terminal with settings: refused while another program
// claims it, and otherwise the channel's until Release, set as line asks;
// for an exchange, it reads too.
int OpenSerialLine(Descriptor& fd, const std::string& path, const termios& settings, bool exchange,
                   const LineRequest& line, TargetPtr& target, SystemSaid& said) noexcept;

}  // namespace rq::os
