// The receipt on the targets and settings only POSIX systems have here:
// /dev/full, pseudo-terminals, a file size limit in a forked child, and C
// locales.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "port/in_out_error.h"
#include "printer/regional_time.h"
#include "printer/test_receipt.h"
#include "receipt_cases.h"
#include "targets.h"

namespace {

using namespace std::string_literals;
using rq::test::CountingClock;
using rq::test::DateLine;
using rq::test::firstReceipt;
using rq::test::FixedClock;
using rq::test::Hex;
using rq::test::LocalTime;
using rq::test::statement14;
using rq::test::Statements;
using rq::test::wholeReceipt;
using TestReceiptTest = rq::test::ReceiptTest;

TEST_F(TestReceiptTest, ReceiptFailingAtItsFirstStatementUsesUpItsNumber)
{
    int clockReadings = 0;
    const rq::ReceiptClock countingClock = CountingClock(clockReadings);
    try {
        rq::PrintTestReceipt("/dev/full", countingClock);
        FAIL() << "no error";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 101);
        EXPECT_EQ(error.Message(), "Disk full");
    }
    EXPECT_EQ(clockReadings, 0) << "the receipt went on past its first statement";
    const int probe = open("/dev/full", O_WRONLY);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << "the port was not closed";
    close(probe);

    const std::string path = dir / "port.bin";
    rq::PrintTestReceipt(path, FixedClock());
    EXPECT_EQ(DateLine(rq::test::ReadFile(path)), "Data:22/12/2026 Hora:14:05:09   COO:425674\r\n");
}

TEST_F(TestReceiptTest, TerminalGetsTheReceiptStatementByStatement)
{
    rq::test::PseudoTerminal terminal;
    rq::test::ExpectReceiptStatementByStatement(terminal.DeviceName(), terminal);
}

TEST_F(TestReceiptTest, CutShortReceiptSendsNeitherDrawerPulseNorCut)
{
    // A file that may not grow any more once the clock is read: whatever the
    // receipt went on sending after the statement that failed would be tried
    // at Close, and fail there too.
    const std::string path = dir / "port.bin";
    const int status = rq::test::RunInChild([&] {
        off_t sizeWhenLimited = -1;
        const rq::ReceiptClock limitingClock{
            [&] {
                struct stat info{};
                stat(path.c_str(), &info);
                sizeWhenLimited = info.st_size;
                const rlimit noGrowth{static_cast<rlim_t>(info.st_size), RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &noGrowth);
                return "14:05:09"s;
            },
            [] { return "22/12/2026"s; }};
        const int descriptors = rq::test::OpenDescriptorCount();
        try {
            rq::PrintTestReceipt(path, limitingClock);
        } catch (const rq::EInOutError& error) {
            if (rq::test::OpenDescriptorCount() != descriptors)
                return 4;
            return sizeWhenLimited == 256 ? error.ErrorCode() : 5;
        }
        return 0;
    });
    // 223 is the file-too-large code; 4 a descriptor left open; 5 a file that
    // did not hold two 128-byte pieces when the clock was read.
    ASSERT_EQ(status, 223);
    // The third piece, due in statement 16, fails, and so does what was left
    // for the Close.
    const std::string received = rq::test::ReadFile(path);
    EXPECT_EQ(Hex(received), Hex(wholeReceipt.substr(0, 256)));
}

// LC_TIME switched to a named locale for one test. When the system has not
// got the locale, it is generated from its source into a folder of the test
// and found there through LOCPATH.
class TimeLocale {
public:
    explicit TimeLocale(const std::string& name)
    {
        if (std::setlocale(LC_TIME, name.c_str()))
            return;
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) {
            problem_ = "no locale " + name + " on this system";
            return;
        }
        const std::string command = "localedef -c -i " + name.substr(0, dot) + " -f " + name.substr(dot + 1) +
                                    " '" + (folder_ / name) + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        setenv("LOCPATH", folder_.Path().c_str(), 1);
        locpathSet_ = true;
        if (!std::setlocale(LC_TIME, name.c_str()))
            problem_ = "no locale " + name + " on this system, and `" + command + "` could not make one (exit status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + ")";
    }
    ~TimeLocale()
    {
        std::setlocale(LC_TIME, "C");
        if (locpathSet_)
            unsetenv("LOCPATH");
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    // Empty when the locale is in force.
    const std::string& Problem() const { return problem_; }

private:
    rq::test::TempDir folder_;
    std::string problem_;
    bool locpathSet_ = false;
};

struct RegionalCase {
    const char* locale;
    const char* shortDate;
    const char* longTime;
};

void PrintTo(const RegionalCase& regional, std::ostream* out) { *out << regional.locale; }

class RegionalTimeTest : public ::testing::TestWithParam<RegionalCase> {};

TEST_P(RegionalTimeTest, SameInstantInTheLocalesFormats)
{
    TimeLocale locale(GetParam().locale);
    if (!locale.Problem().empty())
        GTEST_SKIP() << locale.Problem();
    const std::tm instant = LocalTime(2026, 12, 22, 14, 5, 9);
    EXPECT_EQ(rq::ShortDateText(instant), GetParam().shortDate);
    EXPECT_EQ(rq::LongTimeText(instant), GetParam().longTime);
}

const RegionalCase regionalCases[] = {
    {"C", "12/22/26", "14:05:09"},
    {"pt_BR.UTF-8", "22/12/2026", "14:05:09"},  // day first
    {"en_US.UTF-8", "12/22/2026", "02:05:09 PM"},  // a twelve-hour clock
};

INSTANTIATE_TEST_SUITE_P(Locales, RegionalTimeTest, ::testing::ValuesIn(regionalCases),
                         [](const auto& instance) {
                             std::string name = instance.param.locale;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(TestReceiptTest, TimeFromTheFirstReadingAndDateFromTheSecond)
{
    // The readings straddle midnight, so each text shows which reading it
    // came from. The clock counts its readings itself, by value, and a third
    // one would throw.
    TimeLocale locale("pt_BR.UTF-8");
    if (!locale.Problem().empty())
        GTEST_SKIP() << locale.Problem();
    struct SteppingClock {
        std::vector<std::tm> readings;
        std::size_t taken = 0;
        std::tm operator()() { return readings.at(taken++); }
    };
    const rq::ReceiptClock clock = rq::RegionalReceiptClock(
        SteppingClock{{LocalTime(2026, 12, 31, 23, 59, 59), LocalTime(2027, 1, 1, 0, 0, 0)}});
    const std::string path = dir / "port.bin";
    rq::PrintTestReceipt(path, clock);
    const std::string received = rq::test::ReadFile(path);
    EXPECT_EQ(received.size(), 501u);
    EXPECT_EQ(DateLine(received), "Data:01/01/2027 Hora:23:59:59   COO:272921\r\n");
}

TEST_F(TestReceiptTest, ProgramReceiptCarriesTheLocalDateAndTime)
{
    // In the C locale: month/day/year with two digits each, 24-hour time.
    std::setlocale(LC_TIME, "C");
    const auto today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
        return std::string(text);
    };
    const std::string dayBefore = today();
    const std::string path = dir / "port.bin";
    rq::PrintTestReceipt(path);
    const std::string dayAfter = today();

    const std::string received = rq::test::ReadFile(path);
    EXPECT_EQ(received.size(), 499u);
    const std::string line = DateLine(received);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(line, parts, std::regex("Data:(../../..) Hora:\\d\\d:\\d\\d:\\d\\d   "
                                                         "COO:272921\r\n")))
        << line;
    EXPECT_TRUE(parts[1] == dayBefore || parts[1] == dayAfter) << parts[1] << " is not " << dayBefore;
    const std::string before = Statements(0, statement14);
    EXPECT_EQ(Hex(received.substr(0, before.size())), Hex(before));
    EXPECT_EQ(Hex(received.substr(before.size() + line.size())), Hex(Statements(statement14 + 1, firstReceipt.size())));
}

}  // namespace
