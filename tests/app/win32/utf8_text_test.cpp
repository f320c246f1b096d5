// The field's and the command line's UTF-16 as the UTF-8 the port takes:
// every character unchanged, and a lone half of a pair kept in bytes that
// no strict reader takes, so that the port refuses the name.

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "targets.h"
#include "tool_commands.h"
#include "utf8_text.h"
#include "win32_window.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

TEST(Utf8FromUtf16, KeepsEveryCharacterAndMarksLoneHalvesOfPairs)
{
    const struct {
        std::u16string text;
        const char* hex;
    } cases[] = {
        {u"", ""},
        {u"COM1", "43 4F 4D 31"},
        {u"\u007F\u0080", "7F C2 80"},
        {u"\u0141\u07FF", "C5 81 DF BF"},
        {u"\u0800\uFF11\uFFFF", "E0 A0 80 EF BC 91 EF BF BF"},
        {u"\U00010000\U0001D11E\U0010FFFF", "F0 90 80 80 F0 9D 84 9E F4 8F BF BF"},
        {std::u16string{u'a', char16_t{0xD834}}, "61 ED A0 B4"},                     // a high half at the end
        {std::u16string{char16_t{0xDD1E}, u'a'}, "ED B4 9E 61"},                     // a low half alone
        {std::u16string{char16_t{0xDD1E}, char16_t{0xD834}}, "ED B4 9E ED A0 B4"},  // a pair the wrong way
        {std::u16string{char16_t{0xD834}, char16_t{0xD834}, char16_t{0xDD1E}}, "ED A0 B4 F0 9D 84 9E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Utf8FromUtf16(c.text)), c.hex) << c.hex;
}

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
    const std::string first = "I/O error 123.|app_win32_tests|error|OK|modal|Arquivo " + dir.Path() + "\\half-";
    const std::string cause =
        ".bin.\nO nome tem um caractere que o Windows não aceita (? * | \" < > ou um caractere de controle): "
        "digite-o sem ele.";
    EXPECT_EQ(seen.substr(0, first.size()), first) << seen;
    EXPECT_EQ(seen.substr(seen.size() - std::min(seen.size(), cause.size())), cause) << seen;
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>{});
}

}  // namespace
}  // namespace rq::test
