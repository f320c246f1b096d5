// Stopping the virtual printer while a sender writes to it as fast as it
// can, on the pseudo-terminal or on a connection: a signal ends it at once
// however busy the line, and every sheet it cut by then is saved.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "simulator_process.h"
#include "targets.h"

namespace {

using namespace std::string_literals;
using rq::test::SimulatorProcess;
using rq::test::TempDir;

// A short receipt and its cut, then self-test pages, the costliest bytes
// there are: each two of them a page to draw and save.
const std::string receipt = "RECIBO DE TESTE\nLinha 2\nLinha 3\n\x1DV\x00"s;
const std::string selfTest = "\x1Ft";

// Writes until its line fails, as it does once the simulator has gone, or
// until it is told to stop. The simulator must have ended before this is.
class Sender {
public:
    Sender(int fd, bool socket) : fd_(fd), socket_(socket), thread_([this] { Run(); }) {}
    ~Sender()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

private:
    bool Write(const std::string& bytes)
    {
        ssize_t written = 0;
        while ((written = socket_ ? send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                  : write(fd_, bytes.data(), bytes.size())) < 0 &&
               errno == EINTR) {
        }
        return written >= 0;
    }

    void Run()
    {
        std::string pages;
        for (int page = 0; page < 2048; ++page)
            pages += selfTest;
        if (!Write(receipt))
            return;
        while (!stop_ && Write(pages)) {
        }
    }

    int fd_;
    bool socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum class Line { Terminal, Network };

class BusyLineTest : public ::testing::TestWithParam<std::tuple<int, Line>> {
protected:
    TempDir dir;
};

bool StartsWith(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

TEST_P(BusyLineTest, SignalEndsItAndWhatWasCutIsSaved)
{
    const auto [signal, line] = GetParam();
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "127.0.0.1:0"});
    const std::string device = simulator.WaitUntilReady();
    const bool network = line == Line::Network;
    Sender sender(network ? rq::test::ConnectTo(simulator.NetworkName())
                          : open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC),
                  network);
    // The first receipt and the first self-test page are on paper.
    std::vector<std::string> lines;
    int saved = 0;
    while (saved < 2) {
        ASSERT_LT(lines.size(), 20u) << "no sheet saved";
        lines.push_back(simulator.ReadLine());
        saved += StartsWith(lines.back(), "→ papel gravado: ");
    }

    simulator.Signal(signal);
    const std::optional<int> status = simulator.EndsWithin(std::chrono::seconds(5));
    ASSERT_EQ(status, std::optional<int>(0)) << "still running 5 s after the signal; " << simulator.Errors();

    const std::vector<std::string> rest = simulator.RestOfOutput();
    lines.insert(lines.end(), rest.begin(), rest.end());
    // The sender was cut off, between two sheets or within one.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "Impressora virtual desligada.");
    lines.pop_back();
    if (StartsWith(lines.back(), "Papel sem corte não gravado: "))
        lines.pop_back();
    EXPECT_EQ(lines.back(), "Dados ainda chegando ao desligar: o resto foi descartado.");
    // Every cut in the log is followed by its sheet's files, the last one too.
    std::string last;
    int cuts = 0;
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        if (lines[at] != "[1D 56 00] GS V: guilhotina, corte total" && lines[at] != "[1F 74] US t: auto teste")
            continue;
        ++cuts;
        ASSERT_TRUE(StartsWith(lines[at + 1], "→ papel gravado: ")) << lines[at + 1];
        last = lines[at + 1];
    }
    ASSERT_GE(cuts, 2);
    char sheet[16];
    std::snprintf(sheet, sizeof sheet, "recibo-%04d", cuts);
    const std::string name = dir / sheet;
    EXPECT_EQ(last, "→ papel gravado: " + name + ".txt e " + name + ".png");
    EXPECT_EQ(rq::test::PngSize(name + ".png").width, 576u);

    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0001.txt"), "RECIBO DE TESTE\nLinha 2\nLinha 3\n");
    // Three lines of 30 dots, 24 above, 12 of torn edge below.
    EXPECT_EQ(rq::test::PngSize(dir / "recibo-0001.png"), (rq::test::PictureSize{576, 126}));
    EXPECT_TRUE(StartsWith(rq::test::ReadFile(dir / "recibo-0002.txt"), "AUTO TESTE\nImpressora virtual RQ-4700\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, BusyLineTest,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP),
                                            ::testing::Values(Line::Terminal, Line::Network)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Line>>& test) {
                             const int number = std::get<0>(test.param);
                             return std::string(number == SIGINT ? "Interrupt" : number == SIGTERM ? "Terminate" : "HangUp") +
                                    (std::get<1>(test.param) == Line::Network ? "OnTheNetwork" : "OnTheTerminal");
                         });

}  // namespace
