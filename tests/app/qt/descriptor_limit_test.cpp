#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "targets.h"
#include "tool_commands.h"

namespace rq::test {
namespace {

// An X server of the test's own (Xvfb) on the first free display, which it
// names through -displayfd once it takes connections; it ends with the
// object. Name() is empty when it did not start.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        const char* const arguments[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr,
                                         const_cast<char* const*>(arguments), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        installed_ = spawned != ENOENT;
        if (spawned != 0) {
            server_ = -1;
            close(ready[0]);
            return;
        }
        char number[32] = {};
        std::size_t length = 0;
        for (ssize_t got; length < sizeof number - 1 &&
                          (got = read(ready[0], number + length, sizeof number - 1 - length)) != 0;) {
            if (got > 0)
                length += static_cast<std::size_t>(got);
            else if (errno != EINTR)
                break;
            if (std::memchr(number, '\n', length))
                break;
        }
        close(ready[0]);
        const std::string line(number, length);
        if (line.find('\n') != std::string::npos)
            name_ = ":" + line.substr(0, line.find('\n'));
    }
    ~VirtualDisplay()
    {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Installed() const { return installed_; }
    const std::string& Name() const { return name_; }

private:
    bool installed_ = false;
    pid_t server_ = -1;
    std::string name_;
};

// The process's environment with the display, the platform and the desktop
// given.
std::vector<std::string> EnvironmentFor(const std::string& display, const char* desktop)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
            name != "XDG_CURRENT_DESKTOP")
            environment.push_back(variable);
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("QT_QPA_PLATFORM=xcb");
    if (*desktop)
        environment.push_back(std::string("XDG_CURRENT_DESKTOP=") + desktop);
    return environment;
}

// The lines of text that hold what.
std::string LinesWith(const std::string& text, const std::string& what)
{
    std::string lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (line.find(what) != std::string::npos)
            lines += line + "\n";
        start = end + 1;
    }
    return lines;
}

// The desktop decides the icon theme Qt reads the box's icon from, and with
// it how many descriptors the first box takes: hicolor alone, or Adwaita
// (where installed) and hicolor.
struct Desktop {
    const char* name;
    const char* variable;  // XDG_CURRENT_DESKTOP, "" for none
};

void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

const Desktop desktops[] = {{"None", ""}, {"Gnome", "GNOME"}};

class DescriptorLimitTest : public ::testing::TestWithParam<Desktop> {};

// At its descriptor limit, the program in app_descriptor_limit fails to
// open the port ("Too many open files.") and shows the box on a real X
// display: the box must be drawn there, with everything it loads (Qt's
// drawing on X needs descriptors of its own, and so does its icon), close,
// come again for the same failure, leave the window drawn, and once
// descriptors are free again the next click sends. A box that is never drawn
// leaves the window system's connection dead and the program stuck; it is
// ended after a minute.
TEST_P(DescriptorLimitTest, TheErrorBoxIsDrawnOnTheDisplayAndTheWindowGoesOn)
{
#ifdef RQ_SANITIZED
    GTEST_SKIP() << "with no descriptor free, the undefined-behaviour sanitizer cannot check a call on an "
                    "object (it probes memory through a pipe) and stops the program";
#endif
    const VirtualDisplay display;
    if (!display.Installed())
        GTEST_SKIP() << "no Xvfb to give the window a display (apt-get install xvfb)";
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const TempDir dir;
    const std::string feedPath = dir / "feed.bin";
    const std::string reportPath = dir / "report.txt";
    const std::string errorsPath = dir / "errors.txt";
    const char* const arguments[] = {RQ_DESCRIPTOR_LIMIT_FILE, feedPath.c_str(), reportPath.c_str(), nullptr};
    const std::vector<std::string> environment = EnvironmentFor(display.Name(), GetParam().variable);
    std::vector<char*> environmentPointers;
    for (const std::string& variable : environment)
        environmentPointers.push_back(const_cast<char*>(variable.c_str()));
    environmentPointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    ASSERT_EQ(posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600),
              0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, RQ_DESCRIPTOR_LIMIT_FILE, &actions, nullptr,
                                    const_cast<char* const*>(arguments), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);

    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    const std::string report = Exists(reportPath) ? ReadFile(reportPath) : "";
    const std::string errors = ReadFile(errorsPath);
    ASSERT_EQ(ended, child) << "app_descriptor_limit was stuck after:\n" << report;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << "\n" << report << "\nits errors:\n" << errors;

    // The detail beneath the first line is gathered at the limit too.
    const std::string box = "Too many open files.|app_descriptor_limit|error|OK|modal|Arquivo " + feedPath +
                            ".\nO programa ou o sistema está com arquivos abertos demais.\n"
                            "Feche outros programas e tente de novo.|painted";
    EXPECT_EQ(report, "used up: Too many open files\n" + box + "\n" + box +
                          "\nwindow shown\nno box / feed " + ToolCommandNamed("Feed").Hex() + "\n");
    EXPECT_EQ(LinesWith(errors, "Too many open files"), "") << "what the box could not load";
}

INSTANTIATE_TEST_SUITE_P(Desktops, DescriptorLimitTest, ::testing::ValuesIn(desktops),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace rq::test
