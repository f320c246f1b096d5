#include "printer/regional_time.h"

#include <windows.h>

namespace rq {

namespace {

SYSTEMTIME SystemTimeOf(const std::tm& localTime)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(localTime.tm_year + 1900);
    time.wMonth = static_cast<WORD>(localTime.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(localTime.tm_wday);
    time.wDay = static_cast<WORD>(localTime.tm_mday);
    time.wHour = static_cast<WORD>(localTime.tm_hour);
    time.wMinute = static_cast<WORD>(localTime.tm_min);
    time.wSecond = static_cast<WORD>(localTime.tm_sec);
    return time;
}

// Both calls answer the length they need when asked with no buffer; the
// length counts the terminating zero.
template <typename FormatCall>
std::string Formatted(FormatCall format)
{
    const int length = format(nullptr, 0);
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    const int written = format(text.data(), length);
    text.resize(written > 0 ? static_cast<std::size_t>(written - 1) : 0);
    return text;
}

}  // namespace

std::string ShortDateText(const std::tm& localTime)
{
    const SYSTEMTIME time = SystemTimeOf(localTime);
    return Formatted([&time](char* text, int size) {
        return GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text, size);
    });
}

std::string LongTimeText(const std::tm& localTime)
{
    const SYSTEMTIME time = SystemTimeOf(localTime);
    return Formatted([&time](char* text, int size) {
        return GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, size);
    });
}

std::tm LocalTimeNow()
{
    // 64 bits in both builds: the 32-bit build's time_t ends in January 2038.
    const __time64_t now = _time64(nullptr);
    std::tm broken{};
    _localtime64_s(&broken, &now);
    return broken;
}

}  // namespace rq
