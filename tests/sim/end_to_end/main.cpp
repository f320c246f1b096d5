#include <gtest/gtest.h>

#include <QApplication>

// One application for the whole test program. Listing the tests, at build
// time and with no display, needs none.
int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
