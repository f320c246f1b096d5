#pragma once

// A terminal the channel writes to (serial_line_posix.cpp): by name a serial
// line, claimed for the action; as the standard output, only its settings.

#include <string>

#include <termios.h>

#include "descriptor_posix.h"
#include "target.h"

namespace rq::os {

// What the channel changes on a terminal for an action, and puts back: the
// output processing Linux does by default (LF to CR LF), which the printer
// must not get. Nothing else on the line is touched.
class LineSettings {
public:
    // settings: the terminal's as it was found.
    int Take(int fd, const termios& settings) noexcept;
    // After a Take: waits until the line has sent everything, then puts the
    // settings back.
    int DrainAndPutBack(int fd) noexcept;

private:
    bool drain_ = false;
    bool restore_ = false;
    termios saved_{};
};

// A serial line opened by name (path, as typed or as a port name stands for
// it), found to be a terminal with settings: refused while another program
// claims it, and otherwise the channel's until Release.
int OpenSerialLine(Descriptor& fd, const std::string& path, const termios& settings, TargetPtr& target,
                   SystemSaid& said) noexcept;

}  // namespace rq::os
