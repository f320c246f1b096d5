// The error box of a window whose process started without some of its
// standard streams, as a desktop may start it: each case in a program of
// its own, app_error_round.

#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "targets.h"
#include "tool_commands.h"

namespace rq::test {
namespace {

struct ErrorCase {
    const char* name;
    const char* field;  // under the test's folder; "" for the empty field
    std::vector<int> closed;  // the standard streams it starts without
    const char* box;          // "{dir}" stands for the test's folder
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// The program showing the boxes is app_error_round, which is also its title.
// The window's other boxes are cases of ../window/error_box_cases.cpp.
const ErrorCase errorCases[] = {
    {"EmptyFieldWithoutStandardOutput", "", {STDOUT_FILENO},
     "I/O error 105.|app_error_round|error|OK|modal|"
     "Nome vazio: a saída padrão do programa.\n"
     "O programa não tem saída padrão: digite o nome da porta."},
    {"EmptyFieldWithoutAnyStandardStream", "", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO},
     "I/O error 105.|app_error_round|error|OK|modal|"
     "Nome vazio: a saída padrão do programa.\n"
     "O programa não tem saída padrão: digite o nome da porta."},
    // A folder that is not there, in a program that has its streams.
    {"MissingFolder", "missing/port.bin", {},
     "Invalid filename.|app_error_round|error|OK|modal|"
     "Arquivo {dir}/missing/port.bin.\nA pasta {dir}/missing não existe."},
};

std::string InFolder(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, folder);
    return text;
}

class StandardStreamsTest : public ::testing::TestWithParam<ErrorCase> {
protected:
    TempDir dir;
};

// Each case runs in a fresh process, started without the standard streams the
// case names: the failing click from the keyboard on Guilhotina, twice. The
// box is read while open; afterwards the focus is back on the button, Feed
// works at once and nothing is left open. A stream the process started
// without is held, so that no file opened later takes its place.
TEST_P(StandardStreamsTest, ShowsTheErrorAndTheWindowGoesOn)
{
    const std::string field = *GetParam().field ? dir / GetParam().field : "";
    const std::string feedPath = dir / "feed.bin";
    const std::string reportPath = dir / "report.txt";
    const char* const arguments[] = {RQ_ERROR_ROUND_FILE, field.c_str(), feedPath.c_str(),
                                     reportPath.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    for (const int fd : GetParam().closed)
        ASSERT_EQ(posix_spawn_file_actions_addclose(&actions, fd), 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, RQ_ERROR_ROUND_FILE, &actions, nullptr,
                                    const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    const std::string report = ReadFile(reportPath);
    const std::size_t streamsEnd = report.find('\n');
    ASSERT_NE(streamsEnd, std::string::npos) << report;
    const std::string round =
        InFolder(GetParam().box, dir.Path()) + " / focus " + ToolCommandNamed("Cut").button + " / feed " +
        ToolCommandNamed("Feed").Hex() + " / left open nothing";
    EXPECT_EQ(report.substr(streamsEnd + 1), round + "\n" + round);

    std::vector<std::string> streams;
    std::istringstream listed(report.substr(0, streamsEnd));
    for (std::string target; std::getline(listed >> std::ws, target, ',');)
        streams.push_back(target);
    ASSERT_EQ(streams.size(), 3u) << report;
    const char* const held[] = {"/dev/null", "/", "/dev/null"};
    for (const int fd : GetParam().closed)
        EXPECT_EQ(streams[static_cast<std::size_t>(fd)], held[fd]) << "descriptor " << fd;
}

INSTANTIATE_TEST_SUITE_P(Errors, StandardStreamsTest, ::testing::ValuesIn(errorCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace rq::test
