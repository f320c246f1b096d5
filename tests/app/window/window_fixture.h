#pragma once

#include <gtest/gtest.h>

#include "targets.h"
#include "window_driver.h"

namespace rq::test {

// Each window case starts as the program does: a fresh window of this test
// program's toolkit, active, with the ports lookup finds (a case sets it
// before SetUp), and no receipt printed yet. It ends with no error box open.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    PortLookup lookup = PresentPorts;
    WindowDriver window;
};

}  // namespace rq::test
