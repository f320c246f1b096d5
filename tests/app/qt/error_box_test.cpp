#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "loopback_peer.h"
#include "port/in_out_error.h"
#include "qt/application.h"
#include "targets.h"
#include "tool_commands.h"
#include "window_driver.h"
#include "window_fixture.h"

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
const ErrorCase errorCases[] = {
    {"MissingFolder", "missing/port.bin", {},
     "Invalid filename.|app_error_round|critical|OK|application modal|"
     "Arquivo {dir}/missing/port.bin.\nA pasta {dir}/missing não existe."},
    {"EmptyFieldWithoutStandardOutput", "", {STDOUT_FILENO},
     "I/O error 105.|app_error_round|critical|OK|application modal|"
     "Campo vazio: a saída padrão do programa.\n"
     "O programa não tem saída padrão: digite o nome da porta."},
    {"EmptyFieldWithoutAnyStandardStream", "", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO},
     "I/O error 105.|app_error_round|critical|OK|application modal|"
     "Campo vazio: a saída padrão do programa.\n"
     "O programa não tem saída padrão: digite o nome da porta."},
    // A name that looks like markup is shown as typed.
    {"MissingFolderWithMarkup", "<b>x/port.bin", {},
     "Invalid filename.|app_error_round|critical|OK|application modal|"
     "Arquivo {dir}/<b>x/port.bin.\nA pasta {dir}/<b>x não existe."},
};

std::string InFolder(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, folder);
    return text;
}

class ErrorBoxTest : public ::testing::TestWithParam<ErrorCase> {
protected:
    TempDir dir;
};

// Each case runs in a fresh process, started without the standard streams the
// case names: the failing click from the keyboard on Guilhotina, twice. The
// box is read while open; afterwards the focus is back on the button, Feed
// works at once and nothing is left open. A stream the process started
// without is held, so that no file opened later takes its place.
TEST_P(ErrorBoxTest, ShowsTheErrorAndTheWindowGoesOn)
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

INSTANTIATE_TEST_SUITE_P(Errors, ErrorBoxTest, ::testing::ValuesIn(errorCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

using NetworkErrorBoxTest = WindowTest;

// A printer on the network that refuses the connection: the box names the
// printer and what it did, never a file.
TEST_F(NetworkErrorBoxTest, RefusedConnectionNamesThePrinter)
{
    LoopbackPort refusing(LoopbackPort::NotListening);
    const std::string peer = "127.0.0.1:" + std::to_string(refusing.Port());
    EXPECT_EQ(ErrorRound("tcp://" + peer, dir / "feed.bin"),
              "I/O error 10061.|app_tests|critical|OK|application modal|Impressora na rede " + peer +
                  ".\nA conexão foi recusada: nada atende nessa porta. / focus " + ToolCommandNamed("Cut").button +
                  " / feed " + ToolCommandNamed("Feed").Hex() + " / left open nothing");
}

TEST(CallHandler, ShowsTheErrorThatLeavesTheHandlerInTheBox)
{
    {
        ErrorBoxWatch box;
        CallHandler([] { throw EInOutError(32); });
        EXPECT_EQ(box.Seen(), "I/O error 32.|app_tests|critical|OK|application modal");
    }
    {
        ErrorBoxWatch box;
        CallHandler([] { throw std::bad_alloc(); });
        EXPECT_EQ(box.Seen(), "std::bad_alloc.|app_tests|critical|OK|application modal");
    }
    {
        ErrorBoxWatch box;
        CallHandler([] { throw EInOutError(2); },
                    [](const EInOutError& error) { return "código " + std::to_string(error.ErrorCode()); });
        EXPECT_EQ(box.Seen(), "File not found.|app_tests|critical|OK|application modal|código 2");
    }
    {
        ErrorBoxWatch box;
        CallHandler([] { throw std::bad_alloc(); }, [](const EInOutError&) { return std::string("never asked"); });
        EXPECT_EQ(box.Seen(), "std::bad_alloc.|app_tests|critical|OK|application modal")
            << "only a port failure has a detail";
    }
    ErrorBoxWatch none;
    CallHandler([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(none.Seen(), "no box");
}

TEST(ApplicationTitle, IsTheProgramFileNameCutAtTheFirstDot)
{
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"/usr/local/bin/rq4700-teste", "rq4700-teste"},
        {"Rq4700-teste", "Rq4700-teste"},
        {"/opt/RQ4700-TESTE.EXE", "Rq4700-teste"},
        {"/home/loja/Teste.Da.Loja", "Teste"},
        {"/versao.2/teste", "teste"},
        {"/x/\u00C9CRAN-\u00C7", "\u00C9cran-\u00E7"},
        {"/x/.oculto", ""},
        {"/opt/Loja\\RQ4700.exe", "Loja\\rq4700"},  // a backslash is part of the name
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationTitleFor(QString::fromUtf8(c.file)).toStdString(), c.title) << c.file;
    EXPECT_EQ(ApplicationTitle().toStdString(), "app_tests");
}

}  // namespace
}  // namespace rq::test
