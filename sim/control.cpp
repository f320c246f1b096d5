#include "control.h"

#include <sstream>

#include "output.h"

namespace rq::sim {

namespace {

struct Word {
    const char* word;
    bool option;
    void (*apply)(PrinterState& state);
};

const Word words[] = {
    {"sem-papel", true, [](PrinterState& s) { s.paperOut = true; }},
    {"pouco-papel", true, [](PrinterState& s) { s.paperNearEnd = true, s.paperOut = false; }},
    {"papel", false, [](PrinterState& s) { s.paperOut = s.paperNearEnd = false; }},
    {"tampa-aberta", true, [](PrinterState& s) { s.coverOpen = true; }},
    {"tampa-fechada", false, [](PrinterState& s) { s.coverOpen = false; }},
    {"fora-de-linha", true, [](PrinterState& s) { s.offLine = true; }},
    {"em-linha", false, [](PrinterState& s) { s.offLine = false; }},
    {"gaveta-aberta", true, [](PrinterState& s) { s.drawerOpen = true; }},
    {"gaveta-fechada", false, [](PrinterState& s) { s.drawerOpen = false; }},
    {"erro", true, [](PrinterState& s) { s.cutterError = true; }},
    {"sem-erro", false, [](PrinterState& s) { s.cutterError = false; }},
    {"normal", false, [](PrinterState& s) { s = PrinterState(); }},
};

}  // namespace

bool ApplyStateWord(const std::string& word, PrinterState& state, bool option)
{
    for (const Word& known : words) {
        if (word == known.word && (known.option || !option)) {
            known.apply(state);
            return true;
        }
    }
    return false;
}

std::string StateWords()
{
    std::string list;
    for (const Word& known : words)
        list += (list.empty() ? "" : ", ") + std::string(known.word);
    return list;
}

std::string ApplyControlLine(const std::string& line, PrinterState& state)
{
    std::istringstream in(line);
    PrinterState changed = state;
    for (std::string word; in >> word;) {
        if (word.rfind("--", 0) == 0)
            word.erase(0, 2);
        if (word == "ajuda" || word == "?")
            return "→ estados: " + StateWords() + "; estado mostra o atual";
        if (word != "estado" && !ApplyStateWord(word, changed, false))
            return "→ não conheço \"" + Printable(word) + "\": digite ajuda para ver os estados";
    }
    state = changed;
    return "→ estado: " + StateText(state);
}

}  // namespace rq::sim
