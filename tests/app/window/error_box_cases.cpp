// The error box on every window: what it shows of a failure (its first
// line, and beneath it what the name led to and why), and the window going
// on afterwards. Names lead where each system leads them, so where the box's
// words differ by system, a case states both.

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "error_display.h"
#include "network_causes.h"
#include "port/in_out_error.h"
#include "tool_commands.h"
#include "window_fixture.h"

#ifdef _WIN32
#include "system_ports.h"
#endif

namespace rq::test {
namespace {

// The test program shows the boxes, so its file's name is their caption.
std::string Box(const std::string& text, const std::string& detail = "")
{
    return text + "|" RQ_TEST_PROGRAM "|error|OK|modal" + (detail.empty() ? "" : "|" + detail);
}

// A path as the system writes it in a full path.
std::string Shown(const std::string& path)
{
    return std::filesystem::u8path(path).make_preferred().u8string();
}

#ifndef _WIN32
// A name of COM2 ... COM9 whose serial port this machine does not have, or
// "" when it has every one.
std::string UnmappedComName()
{
    for (int number = 2; number <= 9; ++number) {
        if (!Exists("/dev/ttyS" + std::to_string(number - 1)))
            return "COM" + std::to_string(number);
    }
    return "";
}
#endif

using ErrorBoxTest = WindowTest;

// The failing click from the keyboard on Guilhotina, twice (the same failure
// again at once). The box is read while open: its first line, and beneath it
// what the name led to and why. Afterwards the focus is back on the button,
// Feed works at once and nothing is left open.
TEST_F(ErrorBoxTest, MissingFolderShowsTheErrorAndTheWindowGoesOn)
{
    const struct {
        const char* name;
        const char* folder;  // under the test's folder
        const char* field;
        const char* error;
        const char* cause;  // after the name, the second line of the detail
    } cases[] = {
        {"MissingFolder", "missing", "missing/port.bin", "Invalid filename.",
         "\nA pasta {folder} não existe."},
        // A name that looks like markup is shown as typed (on Windows, with
        // characters no file name may hold).
#ifdef _WIN32
        {"MissingFolderWithMarkup", "<b>x", "<b>x/port.bin", "I/O error 123.",
         "\nO nome tem um caractere que nenhum nome do Windows aceita (? * | \" < > ou um caractere de controle).\n"
         "Digite o nome sem ele."},
#else
        {"MissingFolderWithMarkup", "<b>x", "<b>x/port.bin", "Invalid filename.",
         "\nA pasta {folder} não existe."},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cause = c.cause;
        if (const std::size_t at = cause.find("{folder}"); at != std::string::npos)
            cause.replace(at, 8, Shown(dir / c.folder));
        const std::string round = Box(c.error, "Arquivo " + Shown(dir / c.field) + "." + cause) + " / focus " +
                                  ToolCommandNamed("Cut").button + " / feed " + ToolCommandNamed("Feed").Hex() +
                                  " / left open nothing";
        const std::string field = dir / c.field;
        const std::string feedPath = dir / "feed.bin";
        EXPECT_EQ(window.ErrorRound(field, feedPath), round);
        EXPECT_EQ(window.ErrorRound(field, feedPath), round);
    }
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

    // The box of a failing click, read from the box itself, when what came
    // after was as it must be.
    std::string Round(const std::string& field)
    {
        const std::string round = window.ErrorRound(field, dir / "feed.bin");
        const std::string after = std::string(" / focus ") + ToolCommandNamed("Cut").button + " / feed " +
                                  ToolCommandNamed("Feed").Hex() + " / left open nothing";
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
#ifdef _WIN32
    ASSERT_FALSE(Maps(unmapped));
    const std::string device = "Dispositivo " + unmapped;
#else
    const std::string device =
        unmapped + " corresponde a /dev/ttyS" + std::to_string(std::stoi(unmapped.substr(3)) - 1) + " neste sistema";
#endif
    EXPECT_EQ(Round(unmapped), Box("File not found.", device +
                                                          ".\nNão existe: confira o nome e se o adaptador está "
                                                          "conectado.\nPortas encontradas: COM3, LPT1."));
}

TEST_F(ErrorBoxDetailTest, NameTooLongAndFolder)
{
    const std::string name = Shown(dir / std::string(300, 'x'));
#ifdef _WIN32
    const std::string tooLong = "O nome tem mais de 259 caracteres.";
#else
    const std::string tooLong = "O nome tem mais de 259 bytes.";
#endif
    EXPECT_EQ(Round(name), Box("Invalid filename.", "Arquivo " + name + ".\n" + tooLong));
    EXPECT_EQ(Round(dir.Path()), Box("File access denied.", "Pasta " + dir.Path() +
                                                                ".\nÉ uma pasta: digite o nome de uma porta ou "
                                                                "de um arquivo."));
}

// A printer on the network: the box names it, says what it did and what to
// check, for each cause made real; never a file. A malformed name says what
// is wrong with it.
class ErrorBoxNetworkTest : public ErrorBoxDetailTest, public ::testing::WithParamInterface<NetworkCaseName> {};

TEST_P(ErrorBoxNetworkTest, NamesThePrinterWhatItDidAndWhatToCheck)
{
    const NetworkScene scene(GetParam().cause);
    if (!scene.NotHere().empty())
        GTEST_SKIP() << scene.NotHere();
    EXPECT_EQ(Round(scene.Name()), Box(scene.FirstLine(), scene.Detail()));
}

INSTANTIATE_TEST_SUITE_P(Causes, ErrorBoxNetworkTest, ::testing::ValuesIn(networkCauses),
                         [](const auto& c) { return std::string(c.param.name); });

// A long path, or a long name with no folder to break at, wraps inside the
// box: the box stays within the screen's work area, and the detail still
// reads whole.
TEST_F(ErrorBoxDetailTest, LongPathWrapsInsideTheBox)
{
    const std::string missing = dir / std::string(120, 'p');
    const std::string deep = missing + "/" + std::string(60, 'q') + "/recibo.bin";
    const std::string flat = dir / std::string(300, 'x');
#ifdef _WIN32
    const std::string tooLong = "O nome tem mais de 259 caracteres.";
#else
    const std::string tooLong = "O nome tem mais de 259 bytes.";
#endif
    const struct {
        std::string field;
        std::string box;
    } cases[] = {
        {deep, Box("Invalid filename.",
                   "Arquivo " + Shown(deep) + ".\nA pasta " + Shown(missing) + " não existe.")},
        {flat, Box("Invalid filename.", "Arquivo " + Shown(flat) + ".\n" + tooLong)},
    };
    const ScreenRect room = window.ScreenRoom();
    for (const auto& c : cases) {
        window.SetField(c.field);
        const auto box = window.WatchForBox();
        window.Click(ToolCommandNamed("Cut").button);
        window.DeliverWaiting();
        EXPECT_EQ(box->Seen(), c.box);
        const ScreenRect place = box->Place();
        EXPECT_LE(place.right - place.left, room.right - room.left) << "wider than the screen's work area";
        EXPECT_GE(place.left, room.left);
        EXPECT_LE(place.right, room.right);
        EXPECT_TRUE(box->TextShownWhole()) << "a line cut off at the box's edge";
    }
}

#ifndef _WIN32
// A file whose name looks like a port's says, where it fails, which port it
// likely meant. (On Windows such names are the ports themselves.)
TEST_F(ErrorBoxDetailTest, FileNamedLikeAPortSaysWhichPortItMeant)
{
    const std::string here = std::filesystem::current_path().string();
    ASSERT_FALSE(Exists(here + "/dev")) << "the test needs a working folder without dev/";
    EXPECT_EQ(Round("dev/ttyUSB0"), Box("Invalid filename.", "Arquivo " + here + "/dev/ttyUSB0.\nA pasta " + here +
                                                                  "/dev não existe.\nPara a porta, digite "
                                                                  "/dev/ttyUSB0."));
}
#endif

TEST_F(ErrorBoxDetailTest, MalformedNetworkNameSaysWhatIsWrong)
{
    EXPECT_EQ(Round("tcp://impressora:0"),
              Box("Invalid filename.", "Nome de impressora na rede malformado: tcp://impressora:0.\n"
                                       "Porta 0: use 1 a 65535 (9100 na maioria)."));
}

// Each handler runs as from the window's loop, which then goes on: what
// waits for the window is delivered after each one.
TEST_F(ErrorBoxTest, TheErrorThatLeavesAHandlerEndsInTheBox)
{
    const auto handle = [this](auto&&... handler) {
        const auto box = window.WatchForBox();
        CallHandler(handler...);
        window.DeliverWaiting();
        return box->Seen();
    };
    EXPECT_EQ(handle([] { throw EInOutError(32); }), Box("I/O error 32."));
    EXPECT_EQ(handle([] { throw std::bad_alloc(); }), Box("std::bad_alloc."));
    EXPECT_EQ(handle([] { throw EInOutError(2); },
                     [](const EInOutError& error) { return "código " + std::to_string(error.ErrorCode()); }),
              Box("File not found.", "código 2"));
    EXPECT_EQ(handle([] { throw std::bad_alloc(); }, [](const EInOutError&) { return std::string("never asked"); }),
              Box("std::bad_alloc."))
        << "only a port failure has a detail";
    EXPECT_EQ(handle([] {}), "no box");
    EXPECT_EQ(window.FocusName(), "Button1");
}

TEST_F(ErrorBoxTest, ApplicationTitleIsTheProgramFileNameCutAtTheFirstDot)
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
        {"/x/\U0001D400BC.exe", "\U0001D400bc"},  // a first character of two units
        {"/x/.oculto", ""},
        {"sem-pasta.exe", "sem-pasta"},
#ifdef _WIN32  // a backslash ends a folder, as "/" does
        {"C:\\Program Files\\RQ\\rq4700-teste.exe", "rq4700-teste"},
        {"C:\\RQ4700-TESTE.EXE", "Rq4700-teste"},
        {"D:\\loja\\Teste.Da.Loja.exe", "Teste"},
        {"C:\\versao.2\\teste", "teste"},
        {"Z:/x/\u00C9CRAN-\u00C7.exe", "\u00C9cran-\u00E7"},
        {"C:\\x\\\U0001D400BC.exe", "\U0001D400bc"},
        {"C:\\x\\.oculto", ""},
#else  // a backslash is part of the name
        {"/opt/Loja\\RQ4700.exe", "Loja\\rq4700"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(window.TitleFor(c.file), c.title) << c.file;
    EXPECT_EQ(window.Title(), RQ_TEST_PROGRAM);
}

}  // namespace
}  // namespace rq::test
