#include "printer.h"

#include <exception>

#include "output.h"

namespace rq::sim {

namespace {

// Taken a slice at a time, and a sheet at a time (the decoder pauses at
// each), so that a read of many cuts (a self-test page takes two bytes) does
// not queue more sheets than Full allows: few enough to be drawn in the time
// a stop leaves.
constexpr std::size_t Slice = 256;
constexpr std::size_t MostSavings = 2;
constexpr std::size_t MostWaitingBytes = 1 << 20;
// What waits while the printer does not print, as in a printer's receive
// buffer: beyond it the line takes no more until the printer prints again.
constexpr std::size_t MostHeldBytes = 16 << 10;
// Of paper that is not cut, only so many parts are drawn (some 18 m of it,
// at the decoder's parts of 16384 dots); the rest goes into text files
// alone, so that drawing never holds up the reading for long.
constexpr int PictureParts = 8;

std::string PartNote(const Sheet& sheet)
{
    if (sheet.part == 0)
        return {};
    std::string note = " (parte " + std::to_string(sheet.part) + (sheet.continued ? ", o papel continua" : ", a última");
    if (sheet.part > PictureParts)
        note += "; sem figura: de um papel sem corte, só as " + std::to_string(PictureParts) + " primeiras partes são desenhadas";
    return note + ")";
}

}  // namespace

Printer::Printer(std::string folder, const PrinterState& state, Answer answer)
    : files_(std::move(folder)), answer_(std::move(answer))
{
    decoder_.SetState(state);
    decoder_.SetPauseAtSheets(true);
}

void Printer::Receive(std::string_view bytes, Line line)
{
    pending_.erase(0, pendingAt_);
    pendingAt_ = 0;
    pending_.append(bytes);
    line_ = line;
    TakePending();
}

void Printer::TakePending()
{
    while (Pending() && !Full()) {
        if (decoder_.Unread()) {
            const std::size_t before = decoder_.Held();
            Take(decoder_.Feed({}));
            // What the decoder holds unread waits, as the printer does not print.
            if (decoder_.Unread() && !decoder_.State().Prints() && decoder_.Held() == before)
                break;
            continue;
        }
        const std::size_t count = std::min(Slice, pending_.size() - pendingAt_);
        const std::string_view slice(pending_.data() + pendingAt_, count);
        pendingAt_ += count;
        Take(decoder_.Feed(slice));
    }
}

bool Printer::Full() const noexcept
{
    return savings_.size() >= MostSavings || waitingBytes_ >= MostWaitingBytes || decoder_.Held() >= MostHeldBytes;
}

void Printer::Take(const std::vector<Event>& events)
{
    for (const Event& event : events) {
        // The answer goes first: once its line is in the log, it is on the
        // line (or dropped, with nobody there to read it).
        if (!event.answer.empty())
            answer_(line_, event.answer);
        Log(LogLine(event));
        if (!event.sheet)
            continue;
        try {
            savings_.push_back({files_.Start(event.sheet, event.sheet->part <= PictureParts), event.sheet});
        } catch (const std::exception& failure) {
            Complain(failure.what());
        }
    }
}

void Printer::Log(std::string line)
{
    if (savings_.empty()) {
        Say(line);
        return;
    }
    waitingBytes_ += line.size();
    waiting_.push_back(std::move(line));
    ++savings_.back().logged;
}

// The sheet's line, then the log that waited behind it, up to the next sheet.
void Printer::Saved(Saving& saving, bool withPicture)
{
    if (!saving.files->Picture().empty()) {
        Say("→ papel gravado: " + saving.files->Text() + " e " + saving.files->Picture() + PartNote(*saving.sheet));
    } else if (withPicture || saving.sheet->part > PictureParts) {
        Say("→ papel gravado: " + saving.files->Text() + PartNote(*saving.sheet));
    } else {
        Say("→ papel gravado: " + saving.files->Text() + PartNote(*saving.sheet) +
            " (a figura não foi desenhada: a impressora desligou antes)");
    }
}

void Printer::Release()
{
    Saving& done = savings_.front();
    for (std::size_t line = 0; line < done.logged; ++line) {
        waitingBytes_ -= waiting_.front().size();
        Say(waiting_.front());
        waiting_.pop_front();
    }
    savings_.pop_front();
}

void Printer::Work()
{
    if (!savings_.empty()) {
        Saving& saving = savings_.front();
        try {
            if (saving.files->Step()) {
                Saved(saving, true);
                Release();
            }
        } catch (const std::exception& failure) {
            Complain(failure.what());
            Release();
        }
    }
    TakePending();
}

void Printer::SetState(const PrinterState& state)
{
    Take(decoder_.SetState(state));
    TakePending();
}

void Printer::Finish(std::chrono::steady_clock::time_point deadline, bool cutOff)
{
    // Bytes read but not taken are the rest of a sender cut off.
    pending_.clear();
    pendingAt_ = 0;
    decoder_.DropUnread();
    Take(decoder_.Finish());
    while (!savings_.empty() && std::chrono::steady_clock::now() < deadline)
        Work();
    while (!savings_.empty()) {
        try {
            savings_.front().files->WithoutPicture();
            Saved(savings_.front(), false);
        } catch (const std::exception& failure) {
            Complain(failure.what());
        }
        Release();
    }
    if (cutOff)
        Say("Dados ainda chegando ao desligar: o resto foi descartado.");
    if (const std::size_t lines = decoder_.Uncut().size() + (decoder_.LineStarted() ? 1 : 0))
        Say("Papel sem corte não gravado: " + std::to_string(lines) + " linha(s).");
}

}  // namespace rq::sim
