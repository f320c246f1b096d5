#include "sim/decoder.h"

#include <algorithm>

#include "command_table.h"

namespace rq::sim {

namespace {

// Everything from the space up, DEL excepted; bytes from 80 hex are the
// code page's letters.
bool IsText(unsigned char byte) { return byte >= 0x20 && byte != 0x7F; }

unsigned char At(const std::string& bytes, std::size_t index)
{
    return static_cast<unsigned char>(bytes[index]);
}

}  // namespace

std::vector<Event> Decoder::Feed(std::string_view bytes)
{
    std::vector<Event> events;
    waiting_.append(bytes);
    Decode(events);
    return events;
}

std::vector<Event> Decoder::Finish()
{
    std::vector<Event> events;
    EndTextRun(events);
    if (!waiting_.empty()) {
        Event unfinished;
        unfinished.bytes.swap(waiting_);
        events.push_back(std::move(unfinished));
    }
    return events;
}

void Decoder::Decode(std::vector<Event>& events)
{
    std::size_t at = 0;
    while (at < waiting_.size()) {
        const unsigned char byte = At(waiting_, at);
        if (IsText(byte)) {
            AddCharacter(byte, events);
            ++at;
            continue;
        }
        EndTextRun(events);
        const std::size_t length = CommandTable::Length(std::string_view(waiting_).substr(at));
        if (waiting_.size() - at < length)
            break;
        events.push_back(CommandTable::Perform(*this, waiting_.substr(at, length)));
        at += length;
    }
    waiting_.erase(0, at);
}

// A character that no longer fits prints the line and starts the next one,
// as the printer wraps a full line.
void Decoder::AddCharacter(unsigned char byte, std::vector<Event>& events)
{
    const int width = mode_.CharWidth();
    if (lineWidth_ > 0 && lineWidth_ + width > PrintWidth) {
        EndTextRun(events);
        PrintLine();
    }
    if (line_.empty() || line_.back().mode != mode_)
        line_.push_back(Run{{}, mode_});
    line_.back().text += static_cast<char>(byte);
    lineWidth_ += width;
    textRun_ += static_cast<char>(byte);
}

void Decoder::EndTextRun(std::vector<Event>& events)
{
    if (textRun_.empty())
        return;
    Event text;
    text.kind = EventKind::Text;
    text.bytes.swap(textRun_);
    events.push_back(std::move(text));
}

void Decoder::PrintLine()
{
    PaperLine printed;
    for (const Run& run : line_)
        printed.height = std::max(printed.height, run.mode.CharHeight());
    printed.advance = std::max(lineSpacing_, printed.height);
    printed.runs.swap(line_);
    lines_.push_back(std::move(printed));
    line_.clear();
    lineWidth_ = 0;
}

void Decoder::FeedLine()
{
    PaperLine fed;
    fed.advance = lineSpacing_;
    lines_.push_back(std::move(fed));
}

// What is still on the line is printed before the paper is cut, so that
// nothing that reached the printer is missing from the sheet.
std::shared_ptr<const Sheet> Decoder::CutPaper(CutKind kind)
{
    if (!line_.empty())
        PrintLine();
    auto sheet = std::make_shared<Sheet>();
    sheet->lines.swap(lines_);
    sheet->cut = kind;
    return sheet;
}

// The page is printed in its own settings; the current ones are kept.
void Decoder::PrintSelfTestPage()
{
    if (!line_.empty())
        PrintLine();
    Decoder page;
    page.Feed(SelfTestPageBytes());
    page.Finish();
    if (!page.line_.empty())
        page.PrintLine();
    lines_.insert(lines_.end(), std::make_move_iterator(page.lines_.begin()),
                  std::make_move_iterator(page.lines_.end()));
}

}  // namespace rq::sim
