#pragma once

#include <string>

#include "sim/state.h"

namespace rq::sim {

// The words that set the virtual printer's state, as options at the start
// (--sem-papel ...) and typed into its terminal while it runs (sem-papel,
// then Enter), several to a line.

// Sets the state a word names; false for a word it does not know. option:
// only the words that are options too (those that turn a sensor on).
bool ApplyStateWord(const std::string& word, PrinterState& state, bool option);

// Applies a typed line to the state and gives what the log says: the new
// state, the list of words (ajuda) or what was not understood.
std::string ApplyControlLine(const std::string& line, PrinterState& state);

// The words, for the help: "sem-papel, papel, ...".
std::string StateWords();

}  // namespace rq::sim
