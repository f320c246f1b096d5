#include <new>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "port/in_out_error.h"
#include "tool_commands.h"
#include "win32/application.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

// The test program shows the boxes, so its file's name is their caption.
const std::string boxFromTheForm = "|app_win32_tests|stop|OK|owned by the form, which it disables";

using ErrorBoxTest = WindowTest;

// The failing click from the keyboard on Guilhotina, twice (the same failure
// again at once). The box is read while open; afterwards the focus is back on
// the button, Feed works at once and no handle is left open.
TEST_F(ErrorBoxTest, MissingFolderShowsTheErrorAndTheWindowGoesOn)
{
    const std::string round = "Invalid filename." + boxFromTheForm + " / focus " + ToolCommandNamed("Cut").button +
                              " / feed " + ToolCommandNamed("Feed").Hex() + " / handles left open 0";
    const std::string field = dir / "missing/port.bin";
    const std::string feedPath = dir / "feed.bin";
    EXPECT_EQ(ErrorRound(field, feedPath), round);
    EXPECT_EQ(ErrorRound(field, feedPath), round);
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
    EXPECT_EQ(box.Seen(), "I/O error 123." + boxFromTheForm);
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
