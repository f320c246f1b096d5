// What the error box says beneath its first line on Windows (here Wine),
// each cause made real: a COM name that leads nowhere, a file in a folder
// that is not there, a name too long, a folder, a file another handle
// writes, a pipe with no free instance. The beep is the failing action; the
// port layer's own code and the system's facts make the text. No port that
// leads anywhere is opened; a mapped one is only looked up.

#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "beep_failure.h"
#include "port/error_codes.h"
#include "port/in_out_error.h"
#include "port_help/port_diagnosis.h"
#include "system_ports.h"
#include "targets.h"
#include "window_driver.h"

namespace rq::test {
namespace {

const PortLookup twoPorts = [] {
    return std::vector<PresentPort>{{"COM3", "USB Serial Port (FTDI)", {}}, {"LPT1", "Printer Port", {}}};
};

const std::string notThere =
    "Não existe: confira o nome e se o adaptador está conectado.\n"
    "Portas encontradas: COM3, LPT1.";

std::string BeepFailure(const std::string& name) { return rq::test::BeepFailure(name, twoPorts); }

// A failure at the open of name, as the channel would latch it, for a name
// that may not be opened here.
PortFailure FailureOf(int code, const std::string& name) { return {code, PortStep::Open, ReadPortName(name), {}}; }

class PortDiagnosisWin32 : public ::testing::Test {
protected:
    TempDir dir;
    // The folder as Windows writes it in a full path.
    const std::string folder = dir.Path();
};

TEST_F(PortDiagnosisWin32, ComNameThatLeadsNowhereListsThePortsPresent)
{
    const std::string unmapped = UnmappedComName();
    if (unmapped.empty())
        GTEST_SKIP() << "every one of COM2 ... COM9 leads to a port here: none may be opened";
    ASSERT_FALSE(Maps(unmapped));
    EXPECT_EQ(BeepFailure(unmapped), "2: Dispositivo " + unmapped + ".\n" + notThere);
    EXPECT_EQ(BeepFailure(unmapped + ":"), "2: Dispositivo " + unmapped + ":.\n" + notThere);
    if (Maps("COM12"))
        GTEST_SKIP() << "COM12 leads to a port here: it may not be opened";
    EXPECT_EQ(BeepFailure("com12"), "2: com12 corresponde a \\\\.\\com12 neste sistema.\n" + notThere);
}

// A name that leads to a port is looked up, never opened: the box would name
// the device it reaches.
TEST(PortFactsWin32, MappedPortNamesTheDeviceItReaches)
{
    const std::vector<SystemPort> mapped = MappedPorts();
    if (mapped.empty())
        GTEST_SKIP() << "this Wine maps no port";
    for (const SystemPort& port : mapped) {
        const PortFacts facts = GatherPortFacts(FailureOf(code::AccessDenied, port.name), twoPorts);
        EXPECT_EQ(DiagnosisText(code::AccessDenied, facts),
                  port.name + " corresponde a " + port.device + " neste sistema.\n"
                                                         "Talvez outro programa esteja usando a porta: feche-o e "
                                                         "tente de novo.");
        EXPECT_TRUE(facts.present.empty()) << "the ports present are looked up for a missing device only";
    }
}

TEST_F(PortDiagnosisWin32, FileInAMissingFolderGivesItsFullPath)
{
    const std::string expected =
        "3: Arquivo " + folder + "\\falta\\recibo.bin.\nA pasta " + folder + "\\falta não existe.";
    EXPECT_EQ(BeepFailure(dir / "falta/recibo.bin"), expected);
    EXPECT_EQ(BeepFailure(folder + "\\falta\\..\\falta\\recibo.bin"), expected);

    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(WidePath(folder).c_str()));
    const std::string relative = BeepFailure("falta\\recibo.bin");
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(relative, expected) << "a name relative to the working folder";

    WriteFile(dir / "recibo.bin", "");
    EXPECT_EQ(BeepFailure(dir / "recibo.bin/x"),
              "3: Arquivo " + folder + "\\recibo.bin\\x.\n" + folder + "\\recibo.bin não é uma pasta.");
}

// A file on a network share that is not found: the box names the server
// and the share, however the name is written, never "a folder \\servidor".
TEST_F(PortDiagnosisWin32, ShareThatIsNotFoundNamesTheServerAndTheShare)
{
    const std::string share = "O compartilhamento {share} não foi encontrado: confira o nome do servidor e o da "
                              "pasta compartilhada, e se este computador está na rede.";
    const struct {
        const char* typed;
        const char* path;   // as Windows makes it
        const char* share;  // as the box names it
    } cases[] = {
        {"\\\\rq4700-servidor.invalid\\caixa\\recibo.bin", "\\\\rq4700-servidor.invalid\\caixa\\recibo.bin",
         "\\\\rq4700-servidor.invalid\\caixa"},
        {"\\\\rq4700-servidor.invalid\\caixa\\loja\\recibo.bin",
         "\\\\rq4700-servidor.invalid\\caixa\\loja\\recibo.bin", "\\\\rq4700-servidor.invalid\\caixa"},
        {"//rq4700-servidor.invalid/caixa/recibo.bin", "\\\\rq4700-servidor.invalid\\caixa\\recibo.bin",
         "\\\\rq4700-servidor.invalid\\caixa"},
        {"\\\\?\\UNC\\rq4700-servidor.invalid\\caixa\\recibo.bin",
         "\\\\?\\UNC\\rq4700-servidor.invalid\\caixa\\recibo.bin", "\\\\?\\UNC\\rq4700-servidor.invalid\\caixa"},
    };
    for (const auto& c : cases) {
        std::string cause = share;
        cause.replace(cause.find("{share}"), 7, c.share);
        const std::string said = BeepFailure(c.typed);
        const std::string code = said.substr(0, said.find(':'));
        EXPECT_TRUE(code == "3" || code == "53" || code == "67") << said;
        EXPECT_EQ(said.substr(said.find(':') + 2), std::string("Arquivo ") + c.path + ".\n" + cause) << c.typed;
    }
}

// Windows counts a name in UTF-16 units: 259 of them are taken, whatever
// their bytes.
TEST_F(PortDiagnosisWin32, NameTooLongSaysTheLimit)
{
    const std::string name = folder + "\\" + std::string(300, 'x');
    EXPECT_EQ(BeepFailure(name), "3: Arquivo " + name + ".\nO nome tem mais de 259 caracteres.");

    std::string letters;
    for (int i = 0; i < 259; ++i)
        letters += "\xC5\x81";  // Ł: one unit, two bytes
    EXPECT_EQ(GatherPortFacts(FailureOf(code::PathNotFound, letters), twoPorts).tooLong, "");
    EXPECT_EQ(GatherPortFacts(FailureOf(code::PathNotFound, letters + "\xC5\x81"), twoPorts).tooLong, "259 caracteres");
}

TEST_F(PortDiagnosisWin32, FolderAndFileAnotherHandleWrites)
{
    EXPECT_EQ(BeepFailure(folder),
              "5: Pasta " + folder + ".\nÉ uma pasta: digite o nome de uma porta ou de um arquivo.");

    const std::string path = dir / "recibo.bin";
    WriteFile(path, "do outro programa");
    const HANDLE other = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // The holder is this very process, which the box does not name.
    EXPECT_EQ(BeepFailure(path), "32: Arquivo " + folder + "\\recibo.bin.\n"
                                                           "Outro programa escreve neste arquivo: feche-o e tente de "
                                                           "novo.");
    CloseHandle(other);
    EXPECT_EQ(ReadFile(path), "do outro programa");
}

TEST_F(PortDiagnosisWin32, PipeWithoutAFreeInstance)
{
    const std::string name = "\\\\.\\pipe\\rq4700-teste-" + std::to_string(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 4096, 0,
                                         nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const HANDLE first = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(BeepFailure(name), "231: Dispositivo " + name +
                                     ".\nUm pipe nomeado sem instância livre: outro programa o está usando.\n"
                                     "Tente de novo quando esse programa o liberar.");
    CloseHandle(first);
    CloseHandle(pipe);
}

TEST_F(PortDiagnosisWin32, NameWithACharacterWindowsRefuses)
{
    EXPECT_EQ(BeepFailure(dir / "caixa?.bin"),
              "123: Arquivo " + folder +
                  "\\caixa?.bin.\nO nome tem um caractere que nenhum nome do Windows aceita (? * | \" < > ou um "
                  "caractere de controle).\nDigite o nome sem ele.");
}

TEST(PortFactsWin32, EmptyNameIsTheStandardOutput)
{
    EXPECT_EQ(DiagnosisText(code::NotOpenForOutput, GatherPortFacts(FailureOf(code::NotOpenForOutput, ""), twoPorts)),
              "Nome vazio: a saída padrão do programa.\n"
              "O programa não tem saída padrão: digite o nome da porta.");
}

}  // namespace
}  // namespace rq::test
