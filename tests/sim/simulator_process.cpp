#include "simulator_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "targets.h"

namespace rq::test {

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

const std::string readyLine = "Ctrl+C desliga.";
const std::string devicePrefix = "Digite no campo da porta: ";
const std::string networkPrefix = "Ou pela rede: ";
const std::string marker = "\x02";
const std::string markerLine = "[02] desconhecido";

}  // namespace

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& arguments)
{
    int out[2];
    int err[2];
    int in[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
        Fail("pipe");
    std::vector<std::string> words = {RQ4700_SIM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    child_ = fork();
    if (child_ < 0)
        Fail("fork");
    if (child_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    errorOutput_ = err[0];
}

SimulatorProcess::~SimulatorProcess()
{
    if (child_ > 0) {
        kill(child_, SIGTERM);
        try {
            Wait();
        } catch (...) {
        }
    }
    if (input_ >= 0)
        close(input_);
    if (output_ >= 0)
        close(output_);
    if (errorOutput_ >= 0)
        close(errorOutput_);
}

void SimulatorProcess::Type(const std::string& line)
{
    const std::string typed = line + "\n";
    if (write(input_, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
        Fail("type into rq4700-sim");
}

// One read into buffer; false at the end of the output.
bool SimulatorProcess::Fill(std::string& buffer, int& fd)
{
    if (fd < 0)
        return false;
    pollfd ready{fd, POLLIN, 0};
    int count = 0;
    while ((count = poll(&ready, 1, 60000)) < 0 && errno == EINTR) {
    }
    if (count == 0)
        throw std::runtime_error("rq4700-sim: no output for a minute");
    return ReadSome(buffer, fd);
}

// One read into buffer of what fd has; false at the end, fd closed then.
bool SimulatorProcess::ReadSome(std::string& buffer, int& fd)
{
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(fd, chunk, sizeof chunk)) < 0 && errno == EINTR) {
    }
    if (got <= 0) {
        close(fd);
        fd = -1;
        return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::string SimulatorProcess::ReadLine()
{
    std::size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
        if (!Fill(pending_, output_))
            throw std::runtime_error("rq4700-sim ended; last output: " + pending_);
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

std::string SimulatorProcess::WaitUntilReady()
{
    for (std::string line = ReadLine(); line != readyLine; line = ReadLine()) {
        if (line.compare(0, devicePrefix.size(), devicePrefix) == 0)
            deviceName_ = line.substr(devicePrefix.size());
        if (line.compare(0, networkPrefix.size(), networkPrefix) == 0)
            networkName_ = line.substr(networkPrefix.size());
    }
    return deviceName_;
}

std::vector<std::string> SimulatorProcess::LinesUntilMarker()
{
    const int fd = open(deviceName_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Fail("open " + deviceName_);
    const bool written = write(fd, marker.data(), marker.size()) == static_cast<ssize_t>(marker.size());
    close(fd);
    if (!written)
        Fail("write marker");
    std::vector<std::string> lines;
    for (std::string line = ReadLine(); line != markerLine; line = ReadLine())
        lines.push_back(line);
    return lines;
}

// The output ends when the program does: read to its end, what remains is
// the status of a program that has gone.
std::optional<int> SimulatorProcess::WaitAtMost(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output_ >= 0 || errorOutput_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready[2] = {{output_, POLLIN, 0}, {errorOutput_, POLLIN, 0}};
        const int count = poll(ready, 2, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            Fail("poll");
        if (count == 0)
            return std::nullopt;
        if (ready[0].revents != 0)
            ReadSome(pending_, output_);
        if (ready[1].revents != 0)
            ReadSome(errors_, errorOutput_);
    }
    return Wait();
}

void SimulatorProcess::Signal(int number) const { kill(child_, number); }

std::optional<int> SimulatorProcess::EndsWithin(std::chrono::milliseconds limit)
{
    const std::optional<int> status = WaitAtMost(limit);
    if (!status) {
        Signal(SIGKILL);
        Wait();
    }
    return status;
}

std::vector<std::string> SimulatorProcess::RestOfOutput()
{
    std::vector<std::string> lines;
    try {
        for (;;)
            lines.push_back(ReadLine());
    } catch (const std::runtime_error&) {
    }
    return lines;
}

int SimulatorProcess::Wait()
{
    while (Fill(pending_, output_)) {
    }
    while (Fill(errors_, errorOutput_)) {
    }
    int status = 0;
    while (waitpid(child_, &status, 0) < 0) {
        if (errno != EINTR)
            Fail("waitpid");
    }
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

BackgroundWriter::BackgroundWriter(int fd, std::string bytes)
    : fd_(fd), bytes_(std::move(bytes)), thread_([this] {
          for (std::size_t at = 0; at < bytes_.size();) {
              const ssize_t written = write(fd_, bytes_.data() + at, bytes_.size() - at);
              if (written < 0 && errno == EINTR)
                  continue;
              if (written <= 0)
                  return;
              at += static_cast<std::size_t>(written);
          }
      })
{
}

BackgroundWriter::~BackgroundWriter()
{
    thread_.join();
    close(fd_);
}

int ConnectTo(const std::string& networkName)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(std::stoul(networkName.substr(networkName.rfind(':') + 1))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    throw std::runtime_error("cannot connect to " + networkName);
}

PictureSize PngSize(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    const std::string signature = "\x89PNG\r\n\x1A\n";
    if (bytes.size() < 24 || bytes.compare(0, signature.size(), signature) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {};
    const auto at = [&bytes](std::size_t offset) {
        unsigned value = 0;
        for (std::size_t index = 0; index < 4; ++index)
            value = value << 8 | static_cast<unsigned char>(bytes[offset + index]);
        return value;
    };
    return {at(16), at(20)};
}

}  // namespace rq::test
