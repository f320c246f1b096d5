#include "short_network_limit.h"

#include "network_time_limit.h"

namespace rq::test {

ShortNetworkLimit::ShortNetworkLimit()
{
    rq::os::SetNetworkTimeLimit(std::chrono::milliseconds(300));
    rq::os::SetNetworkCloseWait(std::chrono::milliseconds(100));
}

ShortNetworkLimit::~ShortNetworkLimit()
{
    rq::os::SetNetworkTimeLimit(std::chrono::milliseconds(0));
    rq::os::SetNetworkCloseWait(std::chrono::milliseconds(0));
}

}  // namespace rq::test
