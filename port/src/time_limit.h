#pragma once

// Deadlines for the network connection, and a way to keep a call that may
// block for long, such as a name lookup, within one without starting a
// thread for it each time. Standard C++ only.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace rq::os {

using Clock = std::chrono::steady_clock;

// What is left until deadline, in whole milliseconds rounded up (a wait for
// that long ends at or after the deadline); 0 once it has passed.
inline int MillisecondsLeft(Clock::time_point deadline) noexcept
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 3600000 ? 3600000 : static_cast<int>(left);
}

// Tries the addresses a name has in turn until connectOne(address, until)
// answers 0. Each address left gets its share of the time left, so that one
// that never answers cannot use up the time of those after it. The failure
// of the last address tried stands for all of them; an empty list gives
// none.
template <typename Address, typename ConnectOne>
int ConnectInTurn(const std::vector<Address>& addresses, Clock::time_point deadline, int none, ConnectOne connectOne)
{
    int error = none;
    for (std::size_t index = 0; index < addresses.size(); ++index) {
        const auto left = static_cast<long>(addresses.size() - index);
        const Clock::time_point now = Clock::now();
        if ((error = connectOne(addresses[index], now + (deadline - now) / left)) == 0)
            return 0;
    }
    return error;
}

enum class CallOutcome { Done, TimedOut, GaveUp, NoThread };

// The calls CallBefore has running, one per key, for each kind of result.
// Never destroyed: a call may still run while the program ends.
template <typename Result>
struct RunningCalls {
    struct Call {
        std::condition_variable finished;
        bool done = false;
        int waiting = 0;  // callers waiting for it now
        Result result{};
    };
    std::mutex mutex;  // for the map and every call in it
    std::map<std::string, std::shared_ptr<Call>> byKey;

    static RunningCalls& Get()
    {
        static RunningCalls& calls = *new RunningCalls;
        return calls;
    }
};

// Runs call() on a thread of its own and waits for it until deadline, or
// until giveUp() says to (asked every tenth of a second). One call at a time
// per key: a caller whose key has a call still running, one that an earlier
// caller gave up on, waits for that one instead of starting another, and
// gets what it returns. Done: result holds what the call returned.
// TimedOut, GaveUp: the caller is not held; the call goes on alone, and
// what it returns once nobody waits for it goes to discard, so nothing it
// made is lost or leaked. NoThread: no thread could be started. call must
// not throw; call and discard must own everything they use.
template <typename Result, typename Call, typename Discard, typename GiveUp>
CallOutcome CallBefore(const std::string& key, Clock::time_point deadline, Call call, Discard discard, GiveUp giveUp,
                       Result& result)
{
    static_assert(std::is_nothrow_invocable_r_v<Result, Call>, "a call that throws would end the program");
    using Calls = RunningCalls<Result>;
    Calls& calls = Calls::Get();
    std::unique_lock<std::mutex> lock(calls.mutex);
    std::shared_ptr<typename Calls::Call> running;
    try {
        auto found = calls.byKey.find(key);
        if (found != calls.byKey.end()) {
            running = found->second;
        } else {
            running = std::make_shared<typename Calls::Call>();
            auto inserted = calls.byKey.emplace(key, running).first;
            try {
                std::thread([&calls, key, running, call = std::move(call), discard = std::move(discard)]() mutable {
                    Result value = call();
                    std::unique_lock<std::mutex> done(calls.mutex);
                    calls.byKey.erase(key);
                    if (running->waiting == 0) {
                        done.unlock();
                        discard(value);
                        return;
                    }
                    running->result = std::move(value);
                    running->done = true;
                    running->finished.notify_all();
                }).detach();
            } catch (...) {
                calls.byKey.erase(inserted);
                throw;
            }
        }
    } catch (...) {
        return CallOutcome::NoThread;
    }
    ++running->waiting;
    CallOutcome outcome = CallOutcome::Done;
    while (!running->done) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            outcome = CallOutcome::TimedOut;
            break;
        }
        if (giveUp()) {
            outcome = CallOutcome::GaveUp;
            break;
        }
        running->finished.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(100)));
    }
    --running->waiting;
    if (outcome == CallOutcome::Done)
        result = running->result;
    return outcome;
}

}  // namespace rq::os
