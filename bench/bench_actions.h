#pragma once

// The actions the benchmarks time, each with its statements as they reach
// a character device.

#include <string>
#include <vector>

namespace rq::bench {

struct Action {
    const char* name;
    void (*send)(const std::string&);
    std::vector<std::string> statements;
};

const std::vector<Action>& Actions();

}  // namespace rq::bench
