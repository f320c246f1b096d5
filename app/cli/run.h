#pragma once

#include "arguments.h"

namespace rq::cli {

// Sends the actions, the whole list arguments.repeat times, each as its own
// action; stops at the first failure unless arguments.keepGoing, and at the
// next safe point after an interruption (interruption.h). Reports as it
// goes (console.h) and returns the exit status: 0 when every action went
// out, 1 otherwise, 128 and the signal's number when interrupted.
int RunActions(const Arguments& arguments);

}  // namespace rq::cli
