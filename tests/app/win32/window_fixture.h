#pragma once

#include <gtest/gtest.h>

#include "targets.h"
#include "window_driver.h"

namespace rq::test {

// Each window test starts as the program does: a fresh window, active, and
// no receipt printed yet.
class WindowTest : public ::testing::Test, public WindowDriver {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
};

}  // namespace rq::test
