// The time limit a blocking call (a name lookup) is kept within: real
// threads, a call that blocks until the test lets it go; and how the time of
// a connection is shared among a name's addresses.

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "time_limit.h"

namespace {

using rq::os::CallBefore;
using rq::os::CallOutcome;
using rq::os::Clock;
using rq::os::ConnectInTurn;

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

// An address a name has.
struct Address {
    int failure;  // what connecting to it gives
};

struct Try {
    int failure;
    Clock::time_point now;    // read in the attempt, after the share was given
    Clock::time_point until;  // the share
};

TEST(ConnectInTurn, TriesEachAddressInTurnEachWithItsShareOfTheTimeLeft)
{
    const std::vector<Address> addresses = {{10065}, {10060}, {10061}};
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    std::vector<Try> tries;
    const int error = ConnectInTurn(addresses, deadline, 11001, [&](const Address& address, Clock::time_point until) {
        tries.push_back({address.failure, Clock::now(), until});
        return address.failure;
    });
    EXPECT_EQ(error, 10061) << "the last address's failure stands for all";
    ASSERT_EQ(tries.size(), 3u);
    for (std::size_t index = 0; index < tries.size(); ++index) {
        // With n addresses left an attempt gets at most 1/n of what was left,
        // and leaves the others at least (n - 1)/n of it.
        const long left = static_cast<long>(tries.size() - index);
        const Try& attempt = tries[index];
        EXPECT_EQ(attempt.failure, addresses[index].failure);
        EXPECT_LE(attempt.until, deadline);
        EXPECT_GE((deadline - attempt.until) * left, (deadline - attempt.now) * (left - 1)) << "address " << index;
    }
}

TEST(ConnectInTurn, StopsAtTheFirstThatConnectsAndAnEmptyListGivesNone)
{
    const std::vector<Address> addresses = {{10061}, {0}, {10065}};
    int attempts = 0;
    const auto connectOne = [&attempts](const Address& address, Clock::time_point) {
        ++attempts;
        return address.failure;
    };
    EXPECT_EQ(ConnectInTurn(addresses, Clock::now() + std::chrono::seconds(30), 11001, connectOne), 0);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(ConnectInTurn(std::vector<Address>(), Clock::now(), 11001, connectOne), 11001);
    EXPECT_EQ(attempts, 2);
}

}  // namespace
