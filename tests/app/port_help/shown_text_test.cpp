// Text from outside the program as every line shows it, the same in both
// windows and the command line, and tested in both builds.

#include <gtest/gtest.h>

#include "port_help/shown_text.h"

namespace rq {
namespace {

TEST(ShownText, ShowsControlsAndFormatCharactersAsEscapes)
{
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"Plain", "minicom", "minicom"},
        {"Accents", "impressão-já", "impressão-já"},
        {"RightToLeftLetters", "\xD7\x90\xD7\x91 877", "\xD7\x90\xD7\x91 877"},  // Hebrew stays as it is
        {"RightToLeftOverride", "\xE2\x80\xAE" "abc.exe", "\\u202Eabc.exe"},
        {"Embeddings", "\xE2\x80\xAA" "a" "\xE2\x80\xAB" "b" "\xE2\x80\xAC", "\\u202Aa\\u202Bb\\u202C"},
        {"Isolates", "\xE2\x81\xA6" "x" "\xE2\x81\xA7" "y" "\xE2\x81\xA8" "z" "\xE2\x81\xA9",
         "\\u2066x\\u2067y\\u2068z\\u2069"},
        {"Marks", "\xE2\x80\x8E" "\xE2\x80\x8F" "\xD8\x9C", "\\u200E\\u200F\\u061C"},
        {"ZeroWidth", "a\xE2\x80\x8B" "b\xEF\xBB\xBF", "a\\u200Bb\\uFEFF"},
        {"LineSeparators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
        {"Tag", "a\xF3\xA0\x80\x81", "a\\uE0001"},
        {"LineFeedAndReturn", "porta\nFalso\r", "porta\\x0AFalso\\x0D"},
        {"EscapeAndDelete", "\x1B[31mx\x7F", "\\x1B[31mx\\x7F"},
        {"NextLine", "a\xC2\x85" "b", "a\\u0085b"},
        {"ZeroByte", std::string("a\0b", 3), "a\\x00b"},
        {"NoCharacter", "a\xFF\xC3(b", "a\\xFF\\xC3(b"},
        {"CutShort", "a\xE2\x80", "a\\xE2\\x80"},
        {"Backslashes", "\\\\.\\COM1", "\\\\.\\COM1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownText(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace rq
