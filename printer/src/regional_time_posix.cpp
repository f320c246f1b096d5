#include "printer/regional_time.h"

#include <vector>

namespace rq {

namespace {

// strftime in the C library's current LC_TIME locale. It answers 0 both for
// a buffer too small and for an empty result, so the buffer grows a few times
// before the answer counts as empty.
std::string Format(const char* format, const std::tm& localTime)
{
    std::vector<char> text(64);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const std::size_t length = std::strftime(text.data(), text.size(), format, &localTime);
        if (length > 0)
            return std::string(text.data(), length);
        text.resize(text.size() * 4);
    }
    return {};
}

}  // namespace

std::string ShortDateText(const std::tm& localTime) { return Format("%x", localTime); }

std::string LongTimeText(const std::tm& localTime) { return Format("%X", localTime); }

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm broken{};
    localtime_r(&now, &broken);
    return broken;
}

}  // namespace rq
