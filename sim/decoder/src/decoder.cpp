#include "sim/decoder.h"

#include <algorithm>

namespace rq::sim {

namespace {

constexpr unsigned char Bel = 0x07;
constexpr unsigned char Lf = 0x0A;
constexpr unsigned char Cr = 0x0D;
constexpr unsigned char Esc = 0x1B;
constexpr unsigned char Gs = 0x1D;
constexpr unsigned char Us = 0x1F;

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
        const std::size_t length = CommandLength(at);
        if (waiting_.size() - at < length)
            break;
        events.push_back(Command(waiting_.substr(at, length)));
        at += length;
    }
    waiting_.erase(0, at);
}

// ESC, GS and US open a command whose second byte names it; a name we do not
// know is reported with its opening byte, and what follows is read afresh.
std::size_t Decoder::CommandLength(std::size_t at) const
{
    const unsigned char byte = At(waiting_, at);
    if (byte != Esc && byte != Gs && byte != Us)
        return 1;
    if (at + 1 >= waiting_.size())
        return 2;
    const unsigned char name = At(waiting_, at + 1);
    if (byte == Esc && (name == '!' || name == '3'))
        return 3;
    if (byte == Esc && name == 'p')
        return 5;
    if (byte == Gs && name == 'V')
        return 3;
    return 2;
}

Event Decoder::Command(const std::string& bytes)
{
    Event event;
    event.bytes = bytes;
    const unsigned char first = At(bytes, 0);
    if (bytes.size() == 1) {
        if (first == Lf && !line_.empty()) {
            event.kind = EventKind::LineEnd;
            PrintLine();
        } else if (first == Lf) {
            event.kind = EventKind::Feed;
            FeedLine();
        } else if (first == Cr) {
            event.kind = EventKind::CarriageReturn;
        }
        return event;
    }
    const unsigned char name = At(bytes, 1);
    if (first == Esc && name == '!') {
        mode_ = PrintMode::FromByte(At(bytes, 2));
        event.kind = EventKind::PrintMode;
        event.mode = mode_;
    } else if (first == Esc && name == '3') {
        lineSpacing_ = At(bytes, 2);
        event.kind = EventKind::LineSpacing;
        event.lineSpacing = lineSpacing_;
    } else if (first == Esc && name == '@') {
        // The line being filled is dropped, as the printer clears its buffer.
        line_.clear();
        lineWidth_ = 0;
        mode_ = PrintMode();
        lineSpacing_ = DefaultLineSpacing;
        event.kind = EventKind::Initialise;
    } else if (first == Esc && name == Bel) {
        event.kind = EventKind::Beep;
    } else if (first == Esc && name == 'p') {
        const unsigned char connector = At(bytes, 2);
        if (connector == 0 || connector == '0' || connector == 1 || connector == '1') {
            event.kind = EventKind::DrawerPulse;
            event.drawerPin = connector == 0 || connector == '0' ? 2 : 5;
            event.onMs = At(bytes, 3) * 2;
            event.offMs = At(bytes, 4) * 2;
        }
    } else if (first == Gs && name == 'V') {
        const unsigned char mode = At(bytes, 2);
        if (mode == 0 || mode == '0' || mode == 1 || mode == '1') {
            event.kind = EventKind::Cut;
            event.cut = mode == 0 || mode == '0' ? CutKind::Full : CutKind::Partial;
            event.sheet = CutPaper(event.cut);
        }
    } else if (first == Us && name == 't') {
        event.kind = EventKind::SelfTest;
        PrintSelfTestPage();
        event.sheet = CutPaper(CutKind::Full);
    }
    return event;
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
