#pragma once

// Deadlines for the network connection, and a way to keep a call that may
// block for long, such as a name lookup, within one. Standard C++ only.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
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

enum class CallOutcome { Done, TimedOut, NoThread };

// Runs call() on a thread of its own and waits for it until deadline. Done:
// result holds what call returned. TimedOut: the thread goes on alone and
// hands what call returns to discard, so nothing it made is lost or leaked;
// the caller is not held. NoThread: no thread could be started. call and
// discard must own everything they use.
template <typename Result, typename Call, typename Discard>
CallOutcome CallBefore(Clock::time_point deadline, Call call, Discard discard, Result& result)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        Result result{};
    };
    std::shared_ptr<Shared> shared;
    std::thread worker;
    try {
        shared = std::make_shared<Shared>();
        worker = std::thread([shared, call = std::move(call), discard = std::move(discard)]() mutable {
            Result value = call();
            std::unique_lock<std::mutex> lock(shared->mutex);
            if (shared->abandoned) {
                lock.unlock();
                discard(value);
                return;
            }
            shared->result = std::move(value);
            shared->done = true;
            shared->finished.notify_one();
        });
    } catch (...) {
        return CallOutcome::NoThread;
    }
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->finished.wait_until(lock, deadline, [&shared] { return shared->done; })) {
        shared->abandoned = true;
        lock.unlock();
        worker.detach();
        return CallOutcome::TimedOut;
    }
    result = std::move(shared->result);
    lock.unlock();
    worker.join();
    return CallOutcome::Done;
}

}  // namespace rq::os
