#pragma once

// Runs the program rq4700-enviar as a child process, the way a shell or a
// script does, and gives back what it said and how it ended. One file per
// system (program_run_posix.cpp, program_run_win32.cpp).

#include <string>
#include <vector>

#include "targets.h"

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
    int ignoredSignal = 0;    // started with this signal ignored, as nohup does
    std::vector<std::string> environment;  // NAME=VALUE, set for it beside the test's own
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

#ifdef _WIN32
// The program started on the test's own console and left running, for a
// case that presses Ctrl+C midway; its streams go to files.
class ConsoleProgram {
public:
    ConsoleProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams = {});
    ~ConsoleProgram();
    ConsoleProgram(const ConsoleProgram&) = delete;
    ConsoleProgram& operator=(const ConsoleProgram&) = delete;

    // Whether the test has a console to press the keys in.
    static bool ConsoleHere();
    // What it has written on its standard output so far.
    std::string OutputSoFar() const;
    // Ctrl+C on the console, for every program on it but this one.
    bool PressCtrlC() const;
    // Waits for its end, at most half a minute (then it is ended: status -1).
    ProgramResult Wait();

private:
    TempDir capture_;
    void* process_ = nullptr;
};
#else
// The program started and left running, for a case that signals it midway.
// A program still running when the object goes is killed.
class StartedProgram {
public:
    StartedProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams = {});
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    int Process() const { return child_; }
    // The state letter of /proc/PID/stat: 'S' while it sleeps in a call.
    char State() const;
    void Signal(int number) const;
    // Waits for its end, reading what it says meanwhile. One that is still
    // running after patience milliseconds (half a minute unless told; -1 for
    // no end), which a case that goes wrong may leave, is killed, so that
    // the suite is not held: status -1 then.
    ProgramResult Wait(int patience = 30000);

private:
    int child_ = -1;
    int outputPipe_ = -1;
    int errorPipe_ = -1;
};
#endif

}  // namespace rq::test
