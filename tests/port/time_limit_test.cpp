// The time limit a blocking call (a name lookup) is kept within: real
// threads, a call that blocks until the test lets it go.

#include <chrono>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "time_limit.h"

namespace {

using rq::os::CallBefore;
using rq::os::CallOutcome;
using rq::os::Clock;

TEST(CallBefore, GivesTheResultOfACallThatEndsInTime)
{
    int result = 0;
    bool discarded = false;
    const auto outcome = CallBefore(Clock::now() + std::chrono::seconds(30), [] { return 42; },
                                    [&discarded](int&) { discarded = true; }, result);
    EXPECT_EQ(outcome, CallOutcome::Done);
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(discarded);
}

// The caller is let go at the deadline; what the call makes afterwards is
// handed to discard, not lost.
TEST(CallBefore, LetsTheCallerGoAtTheDeadline)
{
    auto release = std::make_shared<std::promise<void>>();
    auto discarded = std::make_shared<std::promise<int>>();
    std::shared_future<void> released = release->get_future().share();
    int result = 0;
    const auto outcome = CallBefore(
        Clock::now() + std::chrono::milliseconds(50),
        [released] {
            released.wait();
            return 7;
        },
        [discarded](int& late) { discarded->set_value(late); }, result);
    EXPECT_EQ(outcome, CallOutcome::TimedOut);
    EXPECT_EQ(result, 0);
    release->set_value();
    EXPECT_EQ(discarded->get_future().get(), 7);
}

TEST(MillisecondsLeft, RoundsUpAndStopsAtZero)
{
    EXPECT_EQ(rq::os::MillisecondsLeft(Clock::now() - std::chrono::seconds(1)), 0);
    const int left = rq::os::MillisecondsLeft(Clock::now() + std::chrono::microseconds(1500));
    EXPECT_GE(left, 1);
    EXPECT_LE(left, 2);
}

}  // namespace
