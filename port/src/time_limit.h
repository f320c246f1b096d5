#pragma once

// The time limits of a network connection, and a way to keep a call that
// may block for long, such as a name lookup, within one. Standard C++ only:
// both systems' files use it.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace rq::os {

using Clock = std::chrono::steady_clock;

// Connecting, name lookup included, takes at most this long; so does the
// close, and so does a send that the printer takes no byte of.
constexpr std::chrono::seconds NetworkTimeLimit{5};

// What is left until deadline, in whole milliseconds rounded up (a wait for
// that long ends at or after the deadline); 0 once it has passed.
inline int MillisecondsLeft(Clock::time_point deadline) noexcept
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 3600000 ? 3600000 : static_cast<int>(left);
}

// Tries the addresses of a list linked by ai_next, as getaddrinfo gives it,
// in turn until connectOne(address, until) answers 0. Each address left gets
// its share of the time left, so that one that never answers cannot use up
// the time of those after it. The failure of the last address tried stands
// for all of them; an empty list gives none.
template <typename Address, typename ConnectOne>
int ConnectInTurn(const Address* addresses, Clock::time_point deadline, int none, ConnectOne connectOne)
{
    long left = 0;
    for (const Address* address = addresses; address; address = address->ai_next)
        ++left;
    int error = none;
    for (const Address* address = addresses; address; address = address->ai_next, --left) {
        const Clock::time_point now = Clock::now();
        if ((error = connectOne(*address, now + (deadline - now) / left)) == 0)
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
            shared->result = value;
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
    result = shared->result;
    lock.unlock();
    worker.join();
    return CallOutcome::Done;
}

}  // namespace rq::os
