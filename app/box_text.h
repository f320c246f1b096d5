#pragma once

#include <functional>
#include <string>
#include <string_view>

// How the error box's detail fits the screen, the same in both windows: a
// word longer than the box is wide (a long path, a name with no spaces)
// would make the box wider than the screen, or be cut off. Each window
// breaks such words with a mark its toolkit wraps at, and measures with
// its own font. Texts are UTF-16, as both toolkits take them.
namespace rq {

// The width in pixels the box's font gives a piece of text.
using TextWidth = std::function<int(std::u16string_view)>;

// text with mark put inside each word (a run between spaces, tabs and line
// ends) wider than width, so that no piece of it is wider: a piece ends after
// the last "/" or "\" that fits, else after the last character that fits,
// and holds one character at least. A pair of UTF-16 units stays together.
// Words that fit are left alone.
std::u16string BreakLongWords(std::u16string_view text, int width, std::u16string_view mark,
                              const TextWidth& widthOf);

}  // namespace rq
