#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, which names and texts travel in, and UTF-16, which Windows' wide
// calls take. Plain C++: the same on every system.
namespace rq {

// The character that starts at utf8[at] (at < utf8.size()), and how many
// bytes it takes; false for bytes of no character, as a strict reader sees
// them (see below).
bool DecodeUtf8(std::string_view utf8, std::size_t at, char32_t& character, std::size_t& length);

// Strict: false, and utf16 left empty, for bytes of no character (a lead
// byte without its followers, an overlong form, half of a UTF-16 pair, a
// value past U+10FFFF). A port name holding them is refused, never read as
// something nobody typed.
bool StrictUtf16FromUtf8(std::string_view utf8, std::u16string& utf16);

// For text that is shown: each byte of no character becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);

// Every unit kept: a lone half of a pair, which is no character, keeps the
// three bytes it would take as one. No strict reader of UTF-8 accepts them,
// so a name holding one is refused (123) rather than opened as something
// nobody typed.
std::string Utf8FromUtf16(std::u16string_view utf16);

// The same for Windows' wide strings, whose wchar_t holds a UTF-16 unit.
template <typename Wide = wchar_t>
std::basic_string<Wide> WideFromUtf8(std::string_view utf8)
{
    static_assert(sizeof(Wide) == sizeof(char16_t), "wide text of UTF-16 units");
    const std::u16string utf16 = Utf16FromUtf8(utf8);
    return std::basic_string<Wide>(utf16.begin(), utf16.end());
}

template <typename Wide = wchar_t>
bool StrictWideFromUtf8(std::string_view utf8, std::basic_string<Wide>& wide)
{
    static_assert(sizeof(Wide) == sizeof(char16_t), "wide text of UTF-16 units");
    std::u16string utf16;
    if (!StrictUtf16FromUtf8(utf8, utf16))
        return false;
    wide.assign(utf16.begin(), utf16.end());
    return true;
}

template <typename Wide>
std::string Utf8FromWide(const Wide* text, std::size_t size)
{
    static_assert(sizeof(Wide) == sizeof(char16_t), "wide text of UTF-16 units");
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), size));
}

template <typename Wide>
std::string Utf8FromWide(std::basic_string_view<Wide> text)
{
    return Utf8FromWide(text.data(), text.size());
}

template <typename Wide>
std::string Utf8FromWide(const std::basic_string<Wide>& text)
{
    return Utf8FromWide(text.data(), text.size());
}

template <typename Wide>
std::string Utf8FromWide(const Wide* text)
{
    return Utf8FromWide(std::basic_string_view<Wide>(text));
}

}  // namespace rq
