#pragma once

#include <ctime>
#include <string>

namespace rq {

// The user's regional short date and long time for a broken-down local time,
// in the formats the user's settings give (on POSIX, LC_TIME as set by the
// program at start); one small file per system.
std::string ShortDateText(const std::tm& localTime);
std::string LongTimeText(const std::tm& localTime);

// One reading of the local clock, broken down in the local time zone.
std::tm LocalTimeNow();

}  // namespace rq
