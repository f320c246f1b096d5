#include "port/interruption.h"

#include <atomic>

namespace rq {

namespace {
// A signal handler may touch only an atomic that needs no lock.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void RequestInterruption() noexcept { requested.store(true); }

bool InterruptionRequested() noexcept { return requested.load(); }

}  // namespace rq
