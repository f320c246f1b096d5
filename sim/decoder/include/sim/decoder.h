#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/event.h"
#include "sim/paper.h"

namespace rq::sim {

// Decodes the byte stream a printer receives into events, in order, and
// lays out the paper. Reads may split a command anywhere: the events are the
// same however the stream is cut into reads. A text run is reported when the
// byte after it arrives (or the paper line is full), a command when its last
// byte arrives.
class Decoder {
public:
    // The events completed by these bytes.
    std::vector<Event> Feed(std::string_view bytes);
    // At the end of input: text still waiting and an unfinished command (as
    // Unknown). The paper not yet cut stays where it is.
    std::vector<Event> Finish();
    // The paper printed since the last cut, not counting the line that is
    // still being filled.
    const std::vector<PaperLine>& Uncut() const noexcept { return lines_; }

private:
    // The commands it knows, and what each does here (command_table.cpp).
    friend struct CommandTable;

    void Decode(std::vector<Event>& events);
    void AddCharacter(unsigned char byte, std::vector<Event>& events);
    void EndTextRun(std::vector<Event>& events);
    void PrintLine();
    void FeedLine();
    std::shared_ptr<const Sheet> CutPaper(CutKind kind);
    void PrintSelfTestPage();

    std::string waiting_;  // bytes of a command not yet complete
    std::string textRun_;
    std::vector<Run> line_;
    int lineWidth_ = 0;
    std::vector<PaperLine> lines_;
    PrintMode mode_;
    int lineSpacing_ = DefaultLineSpacing;
};

// The byte stream of the virtual printer's self-test page.
const std::string& SelfTestPageBytes();

}  // namespace rq::sim
