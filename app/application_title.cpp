#include "application_title.h"

namespace rq {

namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string ApplicationTitleFor(std::string_view programFile, std::string_view folderSeparators,
                                std::string (*toLower)(std::string_view text))
{
    const std::size_t folderEnd = programFile.find_last_of(folderSeparators);
    std::string_view name = programFile.substr(folderEnd == std::string_view::npos ? 0 : folderEnd + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return {};
    // The first character whole, however many bytes it takes.
    std::size_t first = 1;
    while (first < name.size() && IsContinuationByte(name[first]))
        ++first;
    return std::string(name.substr(0, first)) + toLower(name.substr(first));
}

}  // namespace rq
