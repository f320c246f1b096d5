#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

#include "qt/application.h"

// One application for the whole test program, as the real one has. Listing
// the tests (at build time, with no display) needs none. The print service
// is the tests' own (tests/CMakeLists.txt), as for every test program.
int main(int argc, char* argv[])
{
    setenv("CUPS_SERVER", RQ_CUPS_SERVER, 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    rq::SetUpApplication();
    return RUN_ALL_TESTS();
}
