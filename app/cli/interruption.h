#pragma once

// Ctrl+C and the like, for a run: instead of ending the program at once,
// with a port left changed, they end the run at the next safe point
// (port/interruption.h). On Linux SIGINT, SIGTERM and SIGHUP; on Windows the
// console's Ctrl+C, Ctrl+Break and its closing (or the session's end). One
// small file per system (interruption_posix.cpp, interruption_win32.cpp).

namespace rq::cli {

// From now on. A signal the program was started with ignored (as nohup
// starts it) stays ignored.
void CatchInterruptions();

// Once the run has stopped and its port is let go: nothing is cut short any
// more, so that the summary reaches the user whole.
void InterruptionHandled();

// The exit status for the interruption that came: 128 and the signal's
// number (on Windows 130 for Ctrl+C, 149 for Ctrl+Break, as the C run-time
// numbers them, and 129 for a console closed); 0 when none came.
int InterruptionStatus();

}  // namespace rq::cli
