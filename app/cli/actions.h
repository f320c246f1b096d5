#pragma once

#include <string>
#include <string_view>

namespace rq::cli {

// One of the six printer actions, as the command line names it.
struct Action {
    const char* word;         // as typed: "bipe"
    const char* description;  // what the report says was sent: "bipe"
    const char* help;         // one line of --help
    void (*send)(const std::string& portName);
};

// The six actions, in the order of the window's buttons.
extern const Action actions[6];

// The action a word names, or nullptr. "avanço" is also known in Latin-1
// (the Windows code page of a Portuguese system, and old terminals).
const Action* FindAction(std::string_view word);

}  // namespace rq::cli
