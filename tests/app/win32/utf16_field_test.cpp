// The field's UTF-16 reaches the port as typed: a lone half of a pair, which
// no strict reader of UTF-8 takes, is refused rather than opened.

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "targets.h"
#include "tool_commands.h"
#include "win32_window.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

using Utf16FieldTest = WindowTest;

// Half of a UTF-16 pair is no character and names nothing anyone typed: the
// box says so, and nothing is made. (Only Windows hands a window such text:
// pasted UTF-16. The Qt field gets its text through UTF-8, which holds no
// lone half.)
TEST_F(Utf16FieldTest, FieldWithALoneHalfOfAPairShows123)
{
    const std::wstring field = WidePath(dir.Path()) + L"\\half-" + wchar_t{0xD834} + L".bin";
    window.SetFieldUtf16(std::u16string(field.begin(), field.end()));
    ASSERT_EQ(WindowText(window.Native().Edit1()), field);
    const auto box = window.WatchForBox();
    window.Click(ToolCommandNamed("Beep").button);
    const std::string seen = box->Seen();
    // The lone half is no character: the full path shows a replacement
    // character for each of its three bytes.
    EXPECT_EQ(seen, "I/O error 123.|app_win32_tests|error|OK|modal|Arquivo " + dir.Path() +
                        "\\half-\uFFFD\uFFFD\uFFFD.bin.\n"
                        "O nome tem um caractere que nenhum nome do Windows aceita (? * | \" < > ou um caractere de "
                        "controle).\nDigite o nome sem ele.");
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>{});
}

}  // namespace
}  // namespace rq::test
