// Linked into a copy of rq4700-enviar for the tests alone: its network time
// limits are set to a fraction of a second before main runs, so that the cases
// that wait it out (a printer that never answers) stay quick.

#include <chrono>

#include "network_time_limit.h"

namespace {

const bool shortened = [] {
    rq::os::SetNetworkTimeLimit(std::chrono::milliseconds(300));
    rq::os::SetNetworkCloseWait(std::chrono::milliseconds(100));
    return true;
}();

}  // namespace
