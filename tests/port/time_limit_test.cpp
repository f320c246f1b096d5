// The time limit a blocking call (a name lookup) is kept within: real
// threads, a call that blocks until the test lets it go; and how the time of
// a connection is shared among a name's addresses.

#include <atomic>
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

bool Never() { return false; }

TEST(CallBefore, GivesTheResultOfACallThatEndsInTime)
{
    int result = 0;
    bool discarded = false;
    const auto outcome = CallBefore("in time", Clock::now() + std::chrono::seconds(30), []() noexcept { return 42; },
                                    [&discarded](int&) { discarded = true; }, Never, result);
    EXPECT_EQ(outcome, CallOutcome::Done);
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(discarded);
}

// A call that blocks until the test lets it go, and what becomes of what it
// returns once nobody waits for it.
struct BlockedCall {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::shared_ptr<std::promise<int>> discarded = std::make_shared<std::promise<int>>();

    auto Call(int value) const
    {
        return [released = released, value]() noexcept {
            released.wait();
            return value;
        };
    }
    auto Discard() const
    {
        return [discarded = discarded](int& late) { discarded->set_value(late); };
    }
};

// The caller is let go at the deadline; what the call makes afterwards is
// handed to discard, not lost.
TEST(CallBefore, LetsTheCallerGoAtTheDeadline)
{
    const BlockedCall blocked;
    int result = 0;
    const auto outcome = CallBefore("deadline", Clock::now() + std::chrono::milliseconds(50), blocked.Call(7),
                                    blocked.Discard(), Never, result);
    EXPECT_EQ(outcome, CallOutcome::TimedOut);
    EXPECT_EQ(result, 0);
    blocked.release->set_value();
    EXPECT_EQ(blocked.discarded->get_future().get(), 7);
}

TEST(CallBefore, LetsTheCallerGoWhenItGivesUp)
{
    const BlockedCall blocked;
    int result = 0;
    const auto outcome = CallBefore("given up", Clock::now() + std::chrono::seconds(30), blocked.Call(9),
                                    blocked.Discard(), [] { return true; }, result);
    EXPECT_EQ(outcome, CallOutcome::GaveUp);
    blocked.release->set_value();
    EXPECT_EQ(blocked.discarded->get_future().get(), 9);
}

// A second caller of the same key, while the first one's call still runs,
// starts none of its own: it waits for that one and gets its result. Another
// key has a call of its own.
TEST(CallBefore, CallerWhoseKeyHasACallRunningWaitsForThatOne)
{
    const BlockedCall blocked;
    int first = 0;
    EXPECT_EQ(CallBefore("one name", Clock::now() + std::chrono::milliseconds(50), blocked.Call(5),
                         blocked.Discard(), Never, first),
              CallOutcome::TimedOut);
    auto started = std::make_shared<std::atomic<int>>(0);
    const auto counted = [started]() noexcept {
        ++*started;
        return 6;
    };
    int other = 0;
    EXPECT_EQ(CallBefore("another name", Clock::now() + std::chrono::seconds(30), counted, [](int&) {}, Never, other),
              CallOutcome::Done);
    EXPECT_EQ(other, 6);
    EXPECT_EQ(*started, 1);

    // The running call is let go once the second caller waits: its
    // question whether to give up comes from the wait.
    bool released = false;
    const auto releaseOnce = [&blocked, &released] {
        if (!released)
            blocked.release->set_value();
        released = true;
        return false;
    };
    int second = 0;
    const auto outcome = CallBefore("one name", Clock::now() + std::chrono::seconds(30), counted, [](int&) {},
                                    releaseOnce, second);
    EXPECT_EQ(outcome, CallOutcome::Done);
    EXPECT_EQ(second, 5) << "not the result of the call already running";
    EXPECT_EQ(*started, 1) << "a second call was started";
    EXPECT_EQ(blocked.discarded->get_future().wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "a result someone waited for was discarded";

    // That call is over: the next caller of the key starts its own.
    int third = 0;
    EXPECT_EQ(CallBefore("one name", Clock::now() + std::chrono::seconds(30), counted, [](int&) {}, Never, third),
              CallOutcome::Done);
    EXPECT_EQ(third, 6);
    EXPECT_EQ(*started, 2);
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
