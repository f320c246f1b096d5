// Where the error box breaks a word too long for it, the same in both
// windows and tested in both builds: here a unit of text is a pixel wide,
// and "|" marks each break.

#include <gtest/gtest.h>

#include "box_text.h"

namespace rq {
namespace {

int Units(std::u16string_view text) { return static_cast<int>(text.size()); }

TEST(BreakLongWords, BreaksOnlyWordsWiderThanTheBoxAfterAFolderWherePossible)
{
    const struct {
        const char* name;
        std::u16string text;
        int width;
        std::u16string broken;
    } cases[] = {
        {"WordsThatFit", u"A pasta /tmp/loja não existe.", 12, u"A pasta /tmp/loja não existe."},
        {"PathAfterItsFolders", u"Arquivo /tmp/loja/caixa/recibo.bin.", 12,
         u"Arquivo /tmp/loja/|caixa/|recibo.bin."},
        {"WindowsPath", u"C:\\loja\\caixa-principal\\recibo.bin", 16, u"C:\\loja\\|caixa-principal\\|recibo.bin"},
        {"RunWithoutFolders", u"xxxxxxxxxxxxxxxxxxxxxxxxx.", 10, u"xxxxxxxxxx|xxxxxxxxxx|xxxxx."},
        {"FolderLongerThanTheBox", u"/tmp/xxxxxxxxxxxxxxxxxxxxxxxx/y", 10, u"/tmp/|xxxxxxxxxx|xxxxxxxxxx|xxxx/y"},
        {"EachLineOnItsOwn", u"curto\n/aaaaaaaa/bbbbbbbb\tfim", 10, u"curto\n/aaaaaaaa/|bbbbbbbb\tfim"},
        {"PairOfUnitsStaysWhole", u"aaaaaaaaa\U0001D11Ebbb", 10, u"aaaaaaaaa|\U0001D11Ebbb"},
        {"OneCharacterAtLeast", u"abc", 0, u"a|b|c"},
        {"Empty", u"", 10, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BreakLongWords(c.text, c.width, u"|", Units), c.broken) << c.name;
}

}  // namespace
}  // namespace rq
