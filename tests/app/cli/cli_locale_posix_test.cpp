// rq4700-enviar's receipt in the user's regional date and time formats, as
// the environment names them (LC_TIME), with a locale the test makes from
// its source, so that the system need not have it.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {
namespace {

// An environment variable set (or removed, with no value) for one test, as
// the program started by it inherits it, and put back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> old_;
};

// Today as Brazil writes a short date: day, month, four-digit year.
std::string TodayDayFirst()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%d/%m/%Y", &local);
    return text;
}

TEST_F(CliTest, ReceiptIsDatedInTheFormatsTheEnvironmentNames)
{
    const TempDir locales;
    const std::string made = locales / "pt_BR.UTF-8";
    const std::string command = "localedef -c -i pt_BR -f UTF-8 '" + made + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());  // 1 for mere warnings
    if (!Exists(made + "/LC_TIME"))
        GTEST_SKIP() << "`" << command << "` made no locale (status " << status
                     << "; the Debian package locales has the sources)";
    const ScopedVariable path("LOCPATH", locales.Path());
    const ScopedVariable all("LC_ALL", std::nullopt);
    const ScopedVariable time("LC_TIME", "pt_BR.UTF-8");

    // The receipt after another action (both on standard output, which a
    // file would not keep: each action empties it): the formats are read
    // for it all the same.
    const std::string before = TodayDayFirst();
    const ProgramResult result = Run({"--porta", "", "bipe", "recibo"}, OutputTo(dir / "port.bin"));
    const std::string after = TodayDayFirst();
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string received = ReadFile(dir / "port.bin");
    EXPECT_EQ(Hex(received), Hex("\x1B\x07" + ExpectedReceipt(received)));
    std::smatch line;
    ASSERT_TRUE(std::regex_search(received, line, std::regex("Data:([0-9/]+) Hora:([0-9:]+)   COO:")))
        << Hex(received);
    EXPECT_TRUE(line[1] == before || line[1] == after) << line[1] << ", not " << before;
    EXPECT_TRUE(std::regex_match(line[2].str(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << line[2];
}

}  // namespace
}  // namespace rq::test
