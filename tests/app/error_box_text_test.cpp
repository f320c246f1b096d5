// The error box's text rule, shared by both windows and tested in both
// builds.

#include <gtest/gtest.h>

#include "error_display.h"

namespace {

TEST(ErrorBoxText, EndsWithAFullStopUnlessItSortsBefore)
{
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"File not found", "File not found."},
        {"I/O error 105", "I/O error 105."},
        {"", ""},
        {"ends.", "ends."},
        {"ends-", "ends-"},  // '-' sorts before '.'
        {"ends!", "ends!"},
        {"ends ", "ends "},
        {"ends/", "ends/."},  // '/' right after '.'
        {"ends)", "ends)"},
        {"ma\u00E7\u00E3", "ma\u00E7\u00E3."},  // a last byte above 7F, as UTF-8
        {"ma\xE7\xE3", "ma\xE7\xE3."},          // and in a one-byte code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(rq::ErrorBoxText(c.message), c.text) << '"' << c.message << '"';
}

}  // namespace
