// The user's regional short date and long time formats, as set in the
// user's settings (SetLocaleInfo writes them there, as Control Panel does).

#include <ctime>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "printer/regional_time.h"
#include "printer/test_receipt.h"
#include "receipt_cases.h"
#include "targets.h"

namespace {

using rq::test::LocalTime;
using RegionalReceiptTest = rq::test::ReceiptTest;

// The user's short date and long time formats replaced for one case and put
// back afterwards.
class UserFormats {
public:
    UserFormats(const char* shortDate, const char* longTime)
    {
        Save(LOCALE_SSHORTDATE, savedDate_);
        Save(LOCALE_STIMEFORMAT, savedTime_);
        set_ = SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate) &&
               SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, longTime);
    }
    ~UserFormats()
    {
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, savedDate_.c_str());
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, savedTime_.c_str());
    }
    UserFormats(const UserFormats&) = delete;
    UserFormats& operator=(const UserFormats&) = delete;

    bool Set() const { return set_; }

private:
    static void Save(LCTYPE item, std::string& value)
    {
        char text[128] = {};
        GetLocaleInfoA(LOCALE_USER_DEFAULT, item, text, sizeof text);
        value = text;
    }

    std::string savedDate_;
    std::string savedTime_;
    bool set_ = false;
};

TEST(RegionalTimeTest, SameInstantInTheUsersFormats)
{
    const struct {
        const char* shortDateFormat;
        const char* longTimeFormat;
        const char* shortDate;
        const char* longTime;
    } cases[] = {
        {"dd/MM/yyyy", "HH:mm:ss", "22/12/2026", "14:05:09"},
        {"M/d/yyyy", "hh:mm:ss", "12/22/2026", "02:05:09"},
        {"yyyy-MM-dd", "H'h'mm", "2026-12-22", "14h05"},
        {"d.M.yy", "HH.mm.ss", "22.12.26", "14.05.09"},
    };
    const std::tm instant = LocalTime(2026, 12, 22, 14, 5, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shortDateFormat) + " " + c.longTimeFormat);
        const UserFormats formats(c.shortDateFormat, c.longTimeFormat);
        ASSERT_TRUE(formats.Set()) << "error " << GetLastError();
        EXPECT_EQ(rq::ShortDateText(instant), c.shortDate);
        EXPECT_EQ(rq::LongTimeText(instant), c.longTime);
    }
}

TEST_F(RegionalReceiptTest, TimeFromTheFirstReadingAndDateFromTheSecond)
{
    // The readings straddle midnight, so each text shows which reading it
    // came from.
    const UserFormats formats("dd/MM/yyyy", "HH:mm:ss");
    ASSERT_TRUE(formats.Set());
    const std::tm readings[] = {LocalTime(2026, 12, 31, 23, 59, 59), LocalTime(2027, 1, 1, 0, 0, 0)};
    std::size_t readingsTaken = 0;
    const rq::ReceiptClock clock = rq::RegionalReceiptClock([&] { return readings[readingsTaken++ % 2]; });
    const std::string path = dir / "port.bin";
    rq::PrintTestReceipt(path, clock);
    EXPECT_EQ(readingsTaken, 2u);
    const std::string received = rq::test::ReadFile(path);
    EXPECT_EQ(received.size(), 501u);
    EXPECT_EQ(rq::test::DateLine(received), "Data:01/01/2027 Hora:23:59:59   COO:272921\r\n");
}

TEST(RegionalTimeTest, LocalClockReadsToday)
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    const std::tm now = rq::LocalTimeNow();
    SYSTEMTIME after{};
    GetLocalTime(&after);
    const auto day = [](const SYSTEMTIME& time) { return time.wYear * 10000 + time.wMonth * 100 + time.wDay; };
    const int read = (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
    EXPECT_TRUE(read == day(today) || read == day(after)) << read;
}

}  // namespace
