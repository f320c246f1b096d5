#pragma once

#include <string>
#include <string_view>

namespace rq::cli {

// One of the printer actions, as the command line names it.
struct Action {
    const char* word;         // as typed: "bipe"
    const char* description;  // what the report says was sent: "bipe"
    const char* help;         // one line of --help
    void (*send)(const std::string& portName);  // none for estado, which asks (status.h)
};

// The six actions of the window's buttons, in their order, then estado.
extern const Action actions[7];

// The action a word names, or nullptr. "avanço" is also known in Latin-1
// (the Windows code page of a Portuguese system, and old terminals).
const Action* FindAction(std::string_view word);

}  // namespace rq::cli
