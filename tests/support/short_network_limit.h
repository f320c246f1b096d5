#pragma once

// The cases that wait the network's time limit out shorten it for as long as
// this lives, so that each takes a fraction of a second; the program's own
// limit (5 seconds) is back afterwards.
namespace rq::test {

class ShortNetworkLimit {
public:
    ShortNetworkLimit();
    ~ShortNetworkLimit();
    ShortNetworkLimit(const ShortNetworkLimit&) = delete;
    ShortNetworkLimit& operator=(const ShortNetworkLimit&) = delete;
};

}  // namespace rq::test
