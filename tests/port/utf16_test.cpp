// UTF-8 and UTF-16, both ways: the field's and the command line's UTF-16 as
// the UTF-8 the port takes, every character unchanged and a lone half of a
// pair kept in bytes that no strict reader takes, so that the port refuses
// the name; and UTF-8 read strictly for names, leniently for shown text.
// Plain C++, tested on both systems.

#include <string>

#include <gtest/gtest.h>

#include "port/utf16.h"
#include "targets.h"

namespace rq::test {
namespace {

struct TextCase {
    std::u16string utf16;
    const char* hex;  // its UTF-8
};

const TextCase characters[] = {
    {u"", ""},
    {u"COM1", "43 4F 4D 31"},
    {u"\u007F\u0080", "7F C2 80"},
    {u"\u0141\u07FF", "C5 81 DF BF"},
    {u"\u0800\uFF11\uFFFF", "E0 A0 80 EF BC 91 EF BF BF"},
    {u"\U00010000\U0001D11E\U0010FFFF", "F0 90 80 80 F0 9D 84 9E F4 8F BF BF"},
};

std::string Bytes(const char* hex)
{
    std::string bytes;
    for (const char* at = hex; *at; at += at[2] ? 3 : 2)
        bytes += static_cast<char>(std::stoi(std::string(at, 2), nullptr, 16));
    return bytes;
}

TEST(Utf8FromUtf16, KeepsEveryCharacterAndMarksLoneHalvesOfPairs)
{
    const TextCase halves[] = {
        {std::u16string{u'a', char16_t{0xD834}}, "61 ED A0 B4"},                     // a high half at the end
        {std::u16string{char16_t{0xDD1E}, u'a'}, "ED B4 9E 61"},                     // a low half alone
        {std::u16string{char16_t{0xDD1E}, char16_t{0xD834}}, "ED B4 9E ED A0 B4"},  // a pair the wrong way
        {std::u16string{char16_t{0xD834}, char16_t{0xD834}, char16_t{0xDD1E}}, "ED A0 B4 F0 9D 84 9E"},
    };
    for (const TextCase& c : characters)
        EXPECT_EQ(Hex(Utf8FromUtf16(c.utf16)), c.hex) << c.hex;
    for (const TextCase& c : halves)
        EXPECT_EQ(Hex(Utf8FromUtf16(c.utf16)), c.hex) << c.hex;
}

TEST(StrictUtf16FromUtf8, ReadsEveryCharacterBack)
{
    for (const TextCase& c : characters) {
        std::u16string utf16 = u"left over";
        EXPECT_TRUE(StrictUtf16FromUtf8(Bytes(c.hex), utf16)) << c.hex;
        EXPECT_EQ(utf16, c.utf16) << c.hex;
        EXPECT_EQ(Utf16FromUtf8(Bytes(c.hex)), c.utf16) << c.hex;
    }
}

// Bytes that are no character: refused by the strict reading, each one a
// U+FFFD in shown text.
TEST(StrictUtf16FromUtf8, RefusesBytesOfNoCharacter)
{
    const struct {
        const char* hex;
        std::u16string shown;
    } cases[] = {
        {"61 C3 28 62", u"a\uFFFD(b"},           // a lead byte with no follower
        {"ED A0 80", u"\uFFFD\uFFFD\uFFFD"},     // half of a UTF-16 pair
        {"C0 AF", u"\uFFFD\uFFFD"},              // "/" in two bytes
        {"E0 80 AF", u"\uFFFD\uFFFD\uFFFD"},     // "/" in three
        {"F4 90 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"FF", u"\uFFFD"},
        {"80", u"\uFFFD"},                       // a follower alone
        {"E2 82", u"\uFFFD\uFFFD"},              // cut short at the end
    };
    for (const auto& c : cases) {
        std::u16string utf16 = u"left over";
        EXPECT_FALSE(StrictUtf16FromUtf8(Bytes(c.hex), utf16)) << c.hex;
        EXPECT_EQ(utf16, u"") << c.hex;
        EXPECT_EQ(Utf16FromUtf8(Bytes(c.hex)), c.shown) << c.hex;
    }
}

}  // namespace
}  // namespace rq::test
