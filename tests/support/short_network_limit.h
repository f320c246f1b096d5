#pragma once

// The cases that wait the network's time limits out shorten them for as long
// as this lives, so that each takes a fraction of a second; the program's own
// limits (5 seconds, and a second for the printer's close) are back
// afterwards.
namespace rq::test {

class ShortNetworkLimit {
public:
    ShortNetworkLimit();
    ~ShortNetworkLimit();
    ShortNetworkLimit(const ShortNetworkLimit&) = delete;
    ShortNetworkLimit& operator=(const ShortNetworkLimit&) = delete;
};

}  // namespace rq::test
