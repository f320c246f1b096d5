#pragma once

// The fixture of the cases that open channels: each starts with no error
// pending and must end with none, holding as many descriptors (on Windows,
// handles) as it began with, so that every path closes what it opened.

#include <gtest/gtest.h>

#include "port/port_channel.h"
#include "targets.h"

namespace rq::test {

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PendingError() = 0;
        descriptorsBefore_ = OpenDescriptorCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(PendingError(), 0);
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore_) << "a descriptor was left open";
    }

    TempDir dir;

private:
    int descriptorsBefore_ = 0;
};

template <typename Param>
class ChannelTestWithParam : public ChannelTest, public ::testing::WithParamInterface<Param> {};

}  // namespace rq::test
