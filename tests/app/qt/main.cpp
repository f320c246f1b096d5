#include <gtest/gtest.h>

#include <QApplication>

#include "qt/application.h"

// One application for the whole test program, as the real one has. Listing
// the tests (at build time, with no display) needs none.
int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    rq::SetUpApplication();
    return RUN_ALL_TESTS();
}
