#include "port_help/present_ports.h"

#include <algorithm>
#include <cctype>

#include "port_help/shown_text.h"

namespace rq {

std::string QueueStateWords(const PrintQueueState& state)
{
    std::string words;
    const auto add = [&words](bool holds, const char* word) {
        if (holds)
            words += (words.empty() ? "" : ", ") + std::string(word);
    };
    add(state.stopped, "parada");
    add(!state.accepting, "não aceita trabalhos");
    add(state.printing, "imprimindo");
    add(state.offline, "fora de linha");
    add(state.paperOut, "sem papel");
    add(state.paperJam, "papel preso");
    add(state.doorOpen, "tampa aberta");
    add(state.error, "com erro");
    return words.empty() ? "pronta" : words;
}

PresentPort PrintQueuePort(const PrintQueue& queue)
{
    std::string state = QueueStateWords(queue.state);
    if (queue.isDefault)
        state += ", padrão";
    const std::string description = queue.description.empty() ? "fila de impressão" : queue.description;
    return {"printer:" + queue.name, description + " (" + state + ")", {}};
}

void AddPrintQueues(std::vector<PresentPort>& ports)
{
    for (const PrintQueue& queue : ListPrintQueues().queues)
        ports.push_back(PrintQueuePort(queue));
}

std::vector<PresentPort> PresentPorts()
{
    std::vector<PresentPort> ports;
    LookUpPresentPorts(ports);
    return ports;
}

std::string SuggestionLine(const PresentPort& port)
{
    std::string line = ShownText(port.name);
    if (!port.description.empty())
        line += " - " + ShownText(port.description);
    if (!port.access.writable) {
        line += " - sem permissão de escrita";
        if (!port.access.group.empty())
            line += " (grupo " + ShownText(port.access.group) + ")";
    }
    return line;
}

namespace {

char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool Holds(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return Folded(a) == Folded(b); }) != text.end();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<PresentPort> MatchingPorts(const std::vector<PresentPort>& ports, std::string_view typed)
{
    std::vector<PresentPort> matching;
    for (const PresentPort& port : ports) {
        if (Holds(SuggestionLine(port), typed))
            matching.push_back(port);
    }
    return matching;
}

bool NameOrder(const std::string& left, const std::string& right)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < left.size() && j < right.size()) {
        if (IsDigit(left[i]) && IsDigit(right[j])) {
            const std::size_t leftStart = i;
            const std::size_t rightStart = j;
            while (i < left.size() && IsDigit(left[i]))
                ++i;
            while (j < right.size() && IsDigit(right[j]))
                ++j;
            // Leading zeros aside, the longer run of digits is the larger number.
            std::string_view a(left.data() + leftStart, i - leftStart);
            std::string_view b(right.data() + rightStart, j - rightStart);
            a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
            b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
            if (a.size() != b.size())
                return a.size() < b.size();
            if (a != b)
                return a < b;
        } else {
            if (left[i] != right[j])
                return static_cast<unsigned char>(left[i]) < static_cast<unsigned char>(right[j]);
            ++i;
            ++j;
        }
    }
    if (left.size() - i != right.size() - j)
        return left.size() - i < right.size() - j;
    return left < right;
}

}  // namespace rq
