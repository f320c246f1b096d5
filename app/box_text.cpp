#include "box_text.h"

namespace rq {

namespace {

bool EndsAWord(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r'; }

bool IsSeparator(char16_t unit) { return unit == u'/' || unit == u'\\'; }

// The units of the character at text[at]: two for a pair.
std::size_t CharacterAt(std::u16string_view text, std::size_t at)
{
    const bool pair = text[at] >= 0xD800 && text[at] < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                      text[at + 1] < 0xE000;
    return pair ? 2 : 1;
}

// The end of the longest piece of word from start that fits width.
std::size_t PieceEnd(std::u16string_view word, std::size_t start, int width, const TextWidth& widthOf)
{
    std::size_t end = start + CharacterAt(word, start);
    std::size_t afterSeparator = 0;
    while (end < word.size()) {
        const std::size_t next = end + CharacterAt(word, end);
        if (widthOf(word.substr(start, next - start)) > width)
            break;
        end = next;
        if (IsSeparator(word[end - 1]) && end < word.size())
            afterSeparator = end;
    }
    return end < word.size() && afterSeparator > start ? afterSeparator : end;
}

}  // namespace

std::u16string BreakLongWords(std::u16string_view text, int width, std::u16string_view mark,
                              const TextWidth& widthOf)
{
    std::u16string broken;
    broken.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (EndsAWord(text[at])) {
            broken += text[at++];
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !EndsAWord(text[end]))
            ++end;
        const std::u16string_view word = text.substr(at, end - at);
        if (widthOf(word) <= width) {
            broken += word;
        } else {
            for (std::size_t start = 0; start < word.size();) {
                const std::size_t pieceEnd = PieceEnd(word, start, width, widthOf);
                broken += word.substr(start, pieceEnd - start);
                if (pieceEnd < word.size())
                    broken += mark;
                start = pieceEnd;
            }
        }
        at = end;
    }
    return broken;
}

}  // namespace rq
