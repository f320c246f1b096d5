#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

// One application for the whole test program. Listing the tests, at build
// time and with no display, needs none. The C locale, which the application
// takes from the environment, fixes the length of the receipt's date and
// time (set here: a test's environment property holds one variable only).
int main(int argc, char* argv[])
{
    setenv("LC_ALL", "C", 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
