// rq4700-enviar on what only Windows has here: named pipes with a fixed
// number of instances, the ports the test script points at a pseudo-
// terminal under Wine (COM1, the field's default, and COM12), and the kind
// of program file.

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "cli_cases.h"
#include "port_help/present_ports.h"
#include "program_run.h"
#include "targets.h"
#include "wine_test_port.h"

namespace rq::test {
namespace {

// A named pipe with two instances, each taking one client: two actions
// find a free instance, every one after them finds none (231).
class TwoInstancePipeTest : public CliTest {
protected:
    void SetUp() override
    {
        for (HANDLE& instance : instances) {
            instance = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 2, 4096, 4096, 0,
                                        nullptr);
            ASSERT_NE(instance, INVALID_HANDLE_VALUE) << "error " << GetLastError();
        }
    }
    void TearDown() override
    {
        for (HANDLE instance : instances) {
            if (instance != INVALID_HANDLE_VALUE)
                CloseHandle(instance);
        }
    }

    std::string Received(HANDLE instance) const
    {
        DWORD waiting = 0;
        PeekNamedPipe(instance, nullptr, 0, nullptr, &waiting, nullptr);
        std::string received(waiting, '\0');
        DWORD count = 0;
        if (waiting > 0 && !::ReadFile(instance, received.data(), waiting, &count, nullptr))
            return "read failed";
        received.resize(count);
        return received;
    }

    std::string Busy(int round) const
    {
        return "rq4700-enviar: " + name + ": I/O error 231. (231) [bipe, rodada " + std::to_string(round) +
               " de 5]\n"
               "  Dispositivo " + name + ".\n"
               "  Um pipe nomeado sem instância livre: outro programa o está usando.\n"
               "  Tente de novo quando esse programa o liberar.\n";
    }

    const std::string name = "\\\\.\\pipe\\rq4700-cli-test-" + std::to_string(GetCurrentProcessId());
    HANDLE instances[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
};

TEST_F(TwoInstancePipeTest, RepeatStopsAtTheFirstFailure)
{
    const ProgramResult result = Run({"--porta", name, "--repetir", "5", "bipe"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, Sent("bipe", 2, name) + Sent("bipe", 2, name));
    EXPECT_EQ(result.errors, Busy(3) + "rq4700-enviar: 2 de 5 ações enviadas, 1 falhou; parou na rodada 3 de 5\n");
    for (HANDLE instance : instances)
        EXPECT_EQ(Hex(Received(instance)), HexOf("Beep"));
}

TEST_F(TwoInstancePipeTest, RepeatGoesOnAfterFailuresWhenAskedAndCountsThem)
{
    const ProgramResult result = Run({"--porta", name, "--repetir", "5", "--continuar", "bipe"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, Sent("bipe", 2, name) + Sent("bipe", 2, name));
    EXPECT_EQ(result.errors, Busy(3) + Busy(4) + Busy(5) + "rq4700-enviar: 2 de 5 ações enviadas, 3 falharam\n");
}

// The command line reaches the system as typed, every character, and the
// messages say the names as typed: none becomes a look-alike in the code
// page, a full-width backslash is a character, not a folder.
TEST_F(CliTest, NameBeyondTheCodePageNamesExactlyThatFile)
{
    const std::wstring names[] = {
        L"\u0141\u00F3d\u017A.bin",  // Lodz, as the Poles write it
        L"\u03A9.bin",               // omega
        L"a\uFF3Cb.bin",             // a full-width backslash
        L"\U0001D11E.bin",           // one character, two UTF-16 units
    };
    for (const std::wstring& name : names) {
        const ProgramResult result = Run({"--porta", Utf8Name(name), "bipe"});
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, Sent("bipe", 2, Utf8Name(name)));
        EXPECT_EQ(Hex(ReadFile(WidePath(dir.Path()) + L"\\" + name)), HexOf("Beep")) << Utf8Name(name);
    }
    const ProgramResult missing = Run({"--porta", "\u0141\u00F3d\u017A/port.bin", "bipe"});
    EXPECT_EQ(missing.errors, "rq4700-enviar: \u0141\u00F3d\u017A/port.bin: Invalid filename. (3)\n"
                              "  Arquivo " + Shown(dir / "\u0141\u00F3d\u017A/port.bin") + ".\n"
                              "  A pasta " + Shown(dir / "\u0141\u00F3d\u017A") + " não existe.\n");
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>(std::begin(names), std::end(names)));
}

class WinePortTest : public CliTest {
protected:
    void SetUp() override
    {
        if (port.Skipped())
            GTEST_SKIP() << port.Problem();
        ASSERT_EQ(port.Problem(), "");
        port.Take();  // whatever an earlier case left
    }

    WineTestPort port;
};

TEST_F(WinePortTest, WithoutAPortNameTheActionsGoToCom1)
{
    const ProgramResult result = Run({"bipe", "gaveta"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(port.Take()), HexOf("Beep") + " " + HexOf("DrawerPulse"));
    EXPECT_EQ(result.output, Sent("bipe", 2, "COM1") + Sent("pulso da gaveta", 5, "COM1"));
}

TEST_F(WinePortTest, ReportSaysWhatAHighPortNumberWasOpenedAs)
{
    const ProgramResult result = Run({"--porta", "com12", "guilhotina"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(port.Take()), HexOf("Cut"));
    EXPECT_EQ(result.output, Sent("corte do papel", 12, "com12 (\\\\.\\com12)"));
}

// Where Windows reads COM1.txt as COM1 (before 11, and Wine), the report says
// so, and the bytes reach the port, not a file.
TEST_F(WinePortTest, ReportSaysTheDeviceANameReadAsAPortReaches)
{
    const ProgramResult result = Run({"--porta", "COM1.txt", "bipe"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(port.Take()), HexOf("Beep"));
    EXPECT_EQ(result.output, Sent("bipe", 2, "COM1.txt (\\\\.\\COM1)"));
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>{}) << "a port became a file";
}

// A digit beyond ASCII makes no port name: the full-width one of the field's
// test names a file, and nothing reaches COM1.
TEST_F(WinePortTest, FullWidthDigitNamesAFileNotAPort)
{
    const ProgramResult result = Run({"--porta", "COM\uFF11", "bipe"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, Sent("bipe", 2, "COM\uFF11"));
    EXPECT_EQ(Hex(port.Take()), "");
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>{L"COM\uFF11"});
}

// COM1's settings as a program of Windows sees them, read by a handle of the
// test's own while nobody else has the port.
DCB Com1State()
{
    DCB state;
    std::memset(&state, 0, sizeof state);
    state.DCBlength = sizeof state;
    const HANDLE port = CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open COM1: error " + std::to_string(GetLastError()));
    const BOOL told = GetCommState(port, &state);
    CloseHandle(port);
    if (!told)
        throw std::runtime_error("COM1 tells no state: error " + std::to_string(GetLastError()));
    return state;
}

bool SameState(const DCB& a, const DCB& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const std::string fourRequests = "10 04 01 10 04 02 10 04 03 10 04 04";

class WinePortStateTest : public WinePortTest, public ::testing::WithParamInterface<StateCase> {
protected:
    void TearDown() override { port.Answer(""); }
};

TEST_P(WinePortStateTest, Com1SaysWhatTheAnswersMean)
{
    port.Answer(GetParam().answers);
    const ProgramResult result = Run({"estado"});
    EXPECT_EQ(result.status, GetParam().status) << result.errors;
    EXPECT_EQ(result.output, StateReport("COM1", GetParam().lines));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(Hex(port.Take()), fourRequests);
}

INSTANTIATE_TEST_SUITE_P(States, WinePortStateTest, ::testing::ValuesIn(stateCases), StateCaseName);

TEST_F(WinePortTest, NoAnswerOnCom1IsSaid)
{
    const ProgramResult result = Run({"--prazo", "100", "estado"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "rq4700-enviar: COM1" + noAnswer);
    EXPECT_EQ(Hex(port.Take()), "10 04 01");
}

// While the printer is asked the line has the speed asked; afterwards the
// port tells the state it told before, every byte.
TEST_F(WinePortTest, LineIsSetForEstadoAndPutBackExactly)
{
    const DCB before = Com1State();
    port.Answer("\x12\x12\x12\x12");
    const ProgramResult result = Run({"--velocidade", "19200", "--parada", "2", "--controle", "xonxoff", "estado"});
    port.Answer("");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(port.SpeedAtLastRequest(), "19200");
    EXPECT_EQ(Hex(port.Take()), fourRequests);
    EXPECT_TRUE(SameState(Com1State(), before));
}

// What the port does not take fails the action, names the setting, sends
// nothing and leaves the port as it was: the pseudo-terminal behind COM1
// keeps eight bits and no parity whatever it is told, and Wine's serial
// ports tell their state only to a handle that may read, which the actions
// never open (Windows' own ports tell any handle).
TEST_F(WinePortTest, LineThePortDoesNotTakeFailsAndSendsNothing)
{
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"--paridade", "par", "estado"},
         "rq4700-enviar: COM1: I/O error 87. (87)\n" + lineRefused("--paridade par")},
        {{"--velocidade", "19200", "bipe"},
         "rq4700-enviar: COM1: File access denied. (5)\n" + lineRefused("--velocidade 19200")},
    };
    port.Answer("\x12\x12\x12\x12");
    for (const auto& c : cases) {
        const DCB before = Com1State();
        const ProgramResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments.back();
        EXPECT_EQ(result.output, "") << c.arguments.back();
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(Hex(port.Take()), "") << c.arguments.back();
        EXPECT_TRUE(SameState(Com1State(), before)) << c.arguments.back();
    }
    port.Answer("");
}

// The ports present as the window's list has them (the list's own cases are
// the window's): COM1 and COM12, which lead to the test terminal, among them.
TEST_F(WinePortTest, ListShowsThePortsAsTheWindowsListDoes)
{
    std::string lines;
    std::string fields;
    for (const PresentPort& present : PresentPorts()) {
        lines += SuggestionLine(present) + "\n";
        fields += present.name + "\t" + present.description + "\tescrita\t\n";
    }
    EXPECT_NE(lines.find("COM1 - porta serial ("), std::string::npos) << lines;
    EXPECT_NE(lines.find("COM12 - porta serial ("), std::string::npos) << lines;
    for (const bool raw : {false, true}) {
        const ProgramResult result =
            Run(raw ? std::vector<std::string>{"--listar", "--bruto"} : std::vector<std::string>{"--listar"});
        EXPECT_EQ(result.status, 0) << raw;
        EXPECT_EQ(result.output, raw ? fields : lines);
        EXPECT_EQ(result.errors, "") << raw;
    }
}

// Ctrl+C on the console where a soak runs: the run ends at the next safe
// point, the summary says how far it came, and the status is 130. Only on a
// console: CTest runs this case again on one of its own (on_a_console.sh,
// which sets RQ_ON_A_CONSOLE), where it must not be skipped.
TEST_F(CliTest, CtrlCEndsTheRunAtTheNextSafePoint)
{
    if (!ConsoleProgram::ConsoleHere()) {
        if (std::getenv("RQ_ON_A_CONSOLE"))
            FAIL() << "on_a_console.sh gave no console";
        GTEST_SKIP() << "no console to press Ctrl+C in: CTest runs this case on one of its own";
    }
    ProgramStreams streams;
    streams.folder = dir.Path();
    ConsoleProgram program({"--porta", "soak.bin", "--repetir", "100000", "bipe"}, streams);
    const std::string line = Sent("bipe", 2, "soak.bin");
    for (int waited = 0; program.OutputSoFar().size() < 3 * line.size(); ++waited) {
        ASSERT_LT(waited, 30000) << "three beeps never went out";
        Sleep(1);
    }
    ASSERT_TRUE(program.PressCtrlC()) << "error " << GetLastError();
    const ProgramResult result = program.Wait();
    EXPECT_EQ(result.status, 130) << result.errors;
    const long sent = SentBeforeTheInterruption(result.errors);
    ASSERT_GE(sent, 3) << result.errors;
    std::string reports;
    for (long beep = 0; beep < sent; ++beep)
        reports += line;
    EXPECT_EQ(result.output, reports);
}

// A console program: a command prompt waits for it and shows what it says.
// A windowed one would pass every other case here, where the streams are
// handed over.
TEST(CliProgramFile, IsAConsoleProgram)
{
    const std::string image = ReadFile(RQ_CLI_PROGRAM);
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS headers{};
    ASSERT_GE(image.size(), sizeof dos);
    image.copy(reinterpret_cast<char*>(&dos), sizeof dos);
    ASSERT_GE(image.size(), static_cast<std::size_t>(dos.e_lfanew) + sizeof headers);
    image.copy(reinterpret_cast<char*>(&headers), sizeof headers, static_cast<std::size_t>(dos.e_lfanew));
    ASSERT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

}  // namespace
}  // namespace rq::test
