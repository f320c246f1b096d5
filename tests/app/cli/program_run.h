#pragma once

// Runs the program rq4700-enviar as a child process, the way a shell or a
// script does, and gives back what it said and how it ended. One file per
// system (program_run_posix.cpp, program_run_win32.cpp).

#include <string>
#include <vector>

namespace rq::test {

struct ProgramStreams {
    std::string folder;      // the working folder; empty: the test's own
    std::string outputFile;  // standard output opened on this file (created
                             // empty), instead of captured
    bool noOutput = false;   // started with no standard output at all
    bool shortNetworkLimit = false;  // the program's copy whose network time limit is 0.3 s
#ifndef _WIN32
    std::string errorDevice;  // standard error opened on this device (a
                              // terminal), instead of captured
    long fileSizeLimit = -1;  // RLIMIT_FSIZE, with SIGXFSZ ignored
#endif
};

struct ProgramResult {
    int status = -1;     // the exit status; -1 when it did not exit normally
    std::string output;  // what it wrote to a captured standard output
    std::string errors;  // what it wrote to a captured standard error
};

// Arguments are UTF-8 text (on Windows handed over in UTF-16, as a shell
// does). Line ends come back as LF on every system.
ProgramResult RunProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams = {});

}  // namespace rq::test
