#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace rq::test {

// The rq4700-sim program, started with its input and output on pipes. Still
// running at the end of the scope, it is ended with SIGTERM and waited for.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const std::vector<std::string>& arguments = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Reads the start-up lines and returns the device name they announce.
    std::string WaitUntilReady();
    const std::string& DeviceName() const { return deviceName_; }
    // The network port it announced (with --tcp), or empty.
    const std::string& NetworkName() const { return networkName_; }

    // The next line of its output. Throws when the program ends first, or
    // when nothing comes for a minute: a hung simulator fails the test
    // instead of holding the suite.
    std::string ReadLine();

    // Writes an unknown control byte to the device and returns the log lines
    // up to its own: everything the simulator made of what came before.
    std::vector<std::string> LinesUntilMarker();

    // Types a line into its terminal, as a technician sets the state.
    void Type(const std::string& line);

    void Signal(int number) const;
    // Reads the rest of its output (ReadLine still returns it) and waits for
    // the end: the exit status, or -1 if a signal ended it.
    int Wait();
    // As Wait, for at most limit: nothing if it is still running by then.
    std::optional<int> WaitAtMost(std::chrono::milliseconds limit);
    // As WaitAtMost; still running by then, it is killed (and waited for).
    std::optional<int> EndsWithin(std::chrono::milliseconds limit);
    // The lines of its output not read yet, once it has ended.
    std::vector<std::string> RestOfOutput();
    // Everything on its standard error, once it has ended.
    const std::string& Errors() const { return errors_; }

private:
    bool Fill(std::string& buffer, int& fd);
    bool ReadSome(std::string& buffer, int& fd);

    pid_t child_ = -1;
    int output_ = -1;
    int errorOutput_ = -1;
    int input_ = -1;
    std::string pending_;
    std::string errors_;
    std::string deviceName_;
    std::string networkName_;
};

// Writes bytes to a descriptor it takes over from a thread of its own, as a
// sender does, until they are all written or the line fails (as it does
// once the simulator has gone); joins and closes at the end of the scope.
class BackgroundWriter {
public:
    BackgroundWriter(int fd, std::string bytes);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

private:
    int fd_;
    std::string bytes_;
    std::thread thread_;
};

// A connection to the network port it announced (tcp://127.0.0.1:PORT);
// throws when none is made.
int ConnectTo(const std::string& networkName);

// The width and height recorded in a PNG file's header; {0, 0} if the file
// is no PNG.
struct PictureSize {
    unsigned width = 0;
    unsigned height = 0;
    bool operator==(const PictureSize& other) const { return width == other.width && height == other.height; }
};
PictureSize PngSize(const std::string& path);

}  // namespace rq::test
