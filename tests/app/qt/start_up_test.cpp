#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "x_displays.h"

namespace rq::test {
namespace {

struct ProgramRun {
    int status;
    std::string output;
    std::string errors;
};

// The program with no display of any kind, and whatever the case sets.
ProgramRun RunProgram(const QStringList& arguments, const std::vector<std::pair<const char*, std::string>>& set = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : set)
        environment.insert(QString::fromLatin1(name), QString::fromStdString(value));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RQ_PROGRAM_FILE), arguments);
    if (!program.waitForFinished(-1) || program.exitStatus() != QProcess::NormalExit)
        return {-1, "", program.readAllStandardError().toStdString()};
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

// Answered with no display at all: the window is not even tried.
TEST(StartUp, VersionIsOneLineOnStandardOutput)
{
    for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"-platform", "xcb", "--version"}}) {
        const ProgramRun run = RunProgram(arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, "rq4700-teste " RQ_VERSION "\n");
        EXPECT_EQ(run.errors, "");
    }
}

TEST(StartUp, HelpShowsTheUsageAndTheOptionsOnStandardOutput)
{
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"}}) {
        const ProgramRun run = RunProgram(arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output.rfind("uso: rq4700-teste [OPÇÃO DO QT...]\n"
                                   "     rq4700-teste --help | --version\n\n",
                                   0),
                  0u)
            << run.output;
        for (const char* text :
             {"-h, --help", "--version", "-platform", "rq4700-enviar", "tcp://HOST", "A.B.C.D:PORTA"})
            EXPECT_NE(run.output.find(text), std::string::npos) << text << " not in\n" << run.output;
        EXPECT_EQ(run.errors, "");
    }
}

// As with no display at all (program_test.cpp): the program's own line and
// status 1, not the toolkit's abort.
TEST(StartUp, DisplayThatDoesNotAnswerSaysSoInOneLineAndFails)
{
    const std::string display = UnusedXDisplay();
    const ProgramRun x = RunProgram({}, {{"DISPLAY", display}});
    EXPECT_EQ(x.status, 1);
    EXPECT_EQ(x.output, "");
    EXPECT_EQ(x.errors, "rq4700-teste: n\u00E3o foi poss\u00EDvel conectar \u00E0 tela " + display + " (DISPLAY)\n");

    const ProgramRun both = RunProgram({}, {{"DISPLAY", display}, {"WAYLAND_DISPLAY", "/nonexistent/wayland-0"}});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.errors, "rq4700-teste: n\u00E3o foi poss\u00EDvel conectar \u00E0 tela /nonexistent/wayland-0 "
                           "(WAYLAND_DISPLAY) nem \u00E0 tela " + display + " (DISPLAY)\n");
}

}  // namespace
}  // namespace rq::test
