#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_peer.h"
#include "port/in_out_error.h"
#include "system_ports.h"
#include "tool_commands.h"
#include "win32/application.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

// The test program shows the boxes, so its file's name is their caption.
const std::string boxFromTheForm = "|app_win32_tests|stop|OK|owned by the form, which it disables";

using ErrorBoxTest = WindowTest;

// The failing click from the keyboard on Guilhotina, twice (the same failure
// again at once). The box is read while open: its first line, and beneath it
// what the name led to and why. Afterwards the focus is back on the button,
// Feed works at once and no handle is left open.
TEST_F(ErrorBoxTest, MissingFolderShowsTheErrorAndTheWindowGoesOn)
{
    const std::string round = "Invalid filename." + boxFromTheForm + "|Arquivo " + dir.Path() +
                              "\\missing\\port.bin.\nA pasta " + dir.Path() + "\\missing não existe. / focus " +
                              ToolCommandNamed("Cut").button + " / feed " + ToolCommandNamed("Feed").Hex() +
                              " / handles left open 0";
    const std::string field = dir / "missing/port.bin";
    const std::string feedPath = dir / "feed.bin";
    EXPECT_EQ(ErrorRound(field, feedPath), round);
    EXPECT_EQ(ErrorRound(field, feedPath), round);
}

class ErrorBoxDetailTest : public ErrorBoxTest {
protected:
    void SetUp() override
    {
        lookup = [] {
            return std::vector<PresentPort>{{"COM3", "USB Serial Port (FTDI)", {}}, {"LPT1", "Printer Port", {}}};
        };
        ErrorBoxTest::SetUp();
    }

    // The box of a failing click, read from the box itself, and what came after.
    std::string Round(const std::string& field)
    {
        const std::string round = ErrorRound(field, dir / "feed.bin");
        const std::string after = std::string(" / focus ") + ToolCommandNamed("Cut").button + " / feed " +
                                  ToolCommandNamed("Feed").Hex() + " / handles left open 0";
        const std::size_t end = round.rfind(after);
        return end != std::string::npos && end + after.size() == round.size() ? round.substr(0, end) : round;
    }
};

// A COM name that leads nowhere here is not there, and the box says which
// ports are; the name is opened only once it is known to lead nowhere.
TEST_F(ErrorBoxDetailTest, ComNameThatLeadsNowhere)
{
    const std::string unmapped = UnmappedComName();
    if (unmapped.empty())
        GTEST_SKIP() << "every one of COM2 ... COM9 leads to a port here: none may be opened";
    ASSERT_FALSE(Maps(unmapped));
    EXPECT_EQ(Round(unmapped), "File not found." + boxFromTheForm + "|Dispositivo " + unmapped +
                                   ".\nNão existe: confira o nome e se o adaptador está conectado.\n"
                                   "Portas presentes: COM3, LPT1.");
}

TEST_F(ErrorBoxDetailTest, NameTooLongAndFolder)
{
    const std::string name = dir.Path() + "\\" + std::string(300, 'x');
    EXPECT_EQ(Round(name),
              "Invalid filename." + boxFromTheForm + "|Arquivo " + name + ".\nO nome tem mais de 259 caracteres.");
    EXPECT_EQ(Round(dir.Path()), "File access denied." + boxFromTheForm + "|Pasta " + dir.Path() +
                                     ".\nÉ uma pasta: digite o nome de uma porta ou de um arquivo.");
}

// A printer on the network that refuses the connection, and a malformed
// network name: the box names the printer and what it did, never a file.
TEST_F(ErrorBoxDetailTest, NetworkPrinterThatRefusesAndMalformedName)
{
    LoopbackPort refusing(LoopbackPort::NotListening);
    const std::string peer = "127.0.0.1:" + std::to_string(refusing.Port());
    EXPECT_EQ(Round("tcp://" + peer), "I/O error 10061." + boxFromTheForm + "|Impressora na rede " + peer +
                                          ".\nA conexão foi recusada: nada atende nessa porta.");
    EXPECT_EQ(Round("tcp://impressora:0"), "Invalid filename." + boxFromTheForm +
                                               "|Nome de impressora na rede malformado: tcp://impressora:0.\n"
                                               "Porta 0: use 1 a 65535 (9100 na maioria).");
}

// Half of a UTF-16 pair is no character and names nothing anyone typed: the
// box says so, and nothing is made.
TEST_F(ErrorBoxTest, FieldWithALoneHalfOfAPairShows123)
{
    const std::wstring field = WidePath(dir.Path()) + L"\\half-" + wchar_t{0xD834} + L".bin";
    SetWindowTextW(Edit1(), field.c_str());
    ASSERT_EQ(WindowText(Edit1()), field);
    ErrorBoxWatch box;
    Click(ToolCommandNamed("Beep").button);
    const std::string seen = box.Seen();
    const std::string first = "I/O error 123." + boxFromTheForm + "|Arquivo " + dir.Path() + "\\half-";
    const std::string cause =
        ".bin.\nO nome tem um caractere que o Windows não aceita (? * | \" < > ou um caractere de controle): "
        "digite-o sem ele.";
    EXPECT_EQ(seen.substr(0, first.size()), first) << seen;
    EXPECT_EQ(seen.substr(seen.size() - std::min(seen.size(), cause.size())), cause) << seen;
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>{});
}

TEST_F(ErrorBoxTest, TheErrorThatLeavesAHandlerEndsInTheBox)
{
    {
        ErrorBoxWatch box;
        CallHandler([] { throw EInOutError(32); });
        EXPECT_EQ(box.Seen(), "I/O error 32." + boxFromTheForm);
    }
    {
        ErrorBoxWatch box;
        CallHandler([] { throw std::bad_alloc(); });
        EXPECT_EQ(box.Seen(), "std::bad_alloc." + boxFromTheForm);
    }
    {
        ErrorBoxWatch box;
        CallHandler([] { throw EInOutError(2); },
                    [](const EInOutError& error) { return "código " + std::to_string(error.ErrorCode()); });
        EXPECT_EQ(box.Seen(), "File not found." + boxFromTheForm + "|código 2");
    }
    {
        ErrorBoxWatch box;
        CallHandler([] { throw std::bad_alloc(); }, [](const EInOutError&) { return std::string("never asked"); });
        EXPECT_EQ(box.Seen(), "std::bad_alloc." + boxFromTheForm) << "only a port failure has a detail";
    }
    ErrorBoxWatch none;
    CallHandler([] {});
    Pump();
    EXPECT_EQ(none.Seen(), "no box");
    EXPECT_EQ(FocusName(), "Button1");
}

TEST(ApplicationTitle, IsTheProgramFileNameCutAtTheFirstDot)
{
    const struct {
        const wchar_t* file;
        const wchar_t* title;
    } cases[] = {
        {L"C:\\Program Files\\RQ\\rq4700-teste.exe", L"rq4700-teste"},
        {L"C:\\RQ4700-TESTE.EXE", L"Rq4700-teste"},
        {L"D:\\loja\\Teste.Da.Loja.exe", L"Teste"},
        {L"C:\\versao.2\\teste", L"teste"},
        {L"Z:/x/\u00C9CRAN-\u00C7.exe", L"\u00C9cran-\u00E7"},
        {L"C:\\x\\\U0001D400BC.exe", L"\U0001D400bc"},  // a first character of two units
        {L"C:\\x\\.oculto", L""},
        {L"sem-pasta.exe", L"sem-pasta"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationTitleFor(c.file), c.title) << Utf8(c.file);
    EXPECT_EQ(ApplicationTitle(), L"app_win32_tests");
}

}  // namespace
}  // namespace rq::test
