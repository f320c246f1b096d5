#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "answering_terminal.h"

namespace rq::test {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

}  // namespace

termios SettingsOf(int fd)
{
    termios settings;
    std::memset(&settings, 0, sizeof settings);
    if (tcgetattr(fd, &settings) != 0)
        Fail("tcgetattr");
    return settings;
}

bool SameBytes(const termios& a, const termios& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

AnsweringTerminal::AnsweringTerminal(std::vector<std::string> answers)
    : answers_(std::move(answers)), master_(terminal_.MasterSide())
{
    if (pipe2(stop_, O_CLOEXEC) != 0)
        Fail("pipe2");
    thread_ = std::thread([this] { Answer(); });
}

AnsweringTerminal::~AnsweringTerminal()
{
    Stop();
    close(stop_[0]);
    close(stop_[1]);
}

void AnsweringTerminal::Stop()
{
    if (!thread_.joinable())
        return;
    if (write(stop_[1], "", 1) != 1)
        Fail("write stop");
    thread_.join();
    // What came after the thread's last read.
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    char chunk[512];
    for (ssize_t count; (count = read(master_, chunk, sizeof chunk)) > 0;)
        received_.append(chunk, static_cast<std::size_t>(count));
    fcntl(master_, F_SETFL, flags);
}

void AnsweringTerminal::Say(const std::string& bytes)
{
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        Fail("write master");
    // The terminal's input is one for every descriptor of it.
    pollfd ready{terminal_.TerminalSide(), POLLIN, 0};
    if (poll(&ready, 1, 10000) != 1)
        throw std::runtime_error("pseudo-terminal: unasked bytes never arrived");
}

std::vector<termios> AnsweringTerminal::SettingsAtRequests() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

void AnsweringTerminal::Answer()
{
    for (;;) {
        pollfd ready[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready[1].revents != 0)
            return;
        char chunk[512];
        const ssize_t count = read(master_, chunk, sizeof chunk);
        if (count <= 0)
            return;  // nobody has the terminal open any more than the test
        Take(chunk, static_cast<std::size_t>(count));
    }
}

// A request split between two reads is still one request.
void AnsweringTerminal::Take(const char* bytes, std::size_t count)
{
    received_.append(bytes, count);
    for (; scanned_ + 3 <= received_.size(); ++scanned_) {
        if (received_[scanned_] != '\x10' || received_[scanned_ + 1] != '\x04')
            continue;
        const auto n = static_cast<unsigned char>(received_[scanned_ + 2]);
        try {
            const std::lock_guard<std::mutex> lock(mutex_);
            settings_.push_back(SettingsOf(terminal_.TerminalSide()));
        } catch (const std::exception&) {
            return;  // no settings to show: the test sees a request missing
        }
        if (n >= 1 && n <= answers_.size()) {
            const std::string& answer = answers_[n - 1];
            if (!answer.empty() && write(master_, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
                return;
        }
        scanned_ += 2;
    }
}

}  // namespace rq::test
