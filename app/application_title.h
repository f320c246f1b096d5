#pragma once

#include <string>
#include <string_view>

namespace rq {

// The application title for a program file, the same rule under every window
// system: the file's name without its folder, cut at the first ".", its first
// character as it is and everything after it in lower case. Texts are UTF-8.
// Each system names the characters that end a folder ("/" on Linux, "\\/" on
// Windows) and lowers the letters as the rest of its windows do.
std::string ApplicationTitleFor(std::string_view programFile, std::string_view folderSeparators,
                                std::string (*toLower)(std::string_view text));

}  // namespace rq
