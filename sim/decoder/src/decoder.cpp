#include "sim/decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "command_table.h"
#include "symbols.h"

namespace rq::sim {

namespace {

// Everything from the space up, DEL excepted; bytes from 80 hex are the
// code page's letters.
bool IsText(unsigned char byte) { return byte >= 0x20 && byte != 0x7F; }

// The paper kept between cuts, in bytes, beyond which it is given out as a
// part however short it is (lines fed with no height, say).
constexpr std::size_t PartBytes = 4 << 20;

// A raster image goes onto the paper in pieces of this many rows.
constexpr int ChunkRows = 64;

constexpr std::size_t HeadLength = 32;

std::size_t Cost(const PaperLine& line)
{
    std::size_t cost = sizeof line + line.caption.size() + line.runs.size() * sizeof(Run);
    for (const Run& run : line.runs)
        cost += run.text.size() + run.image.bits.size();
    return cost;
}

Bitmap Cropped(Bitmap picture, int width)
{
    if (picture.width <= width)
        return picture;
    Bitmap cropped(width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&cropped.bits[static_cast<std::size_t>(y) * cropped.Stride()],
                    &picture.bits[static_cast<std::size_t>(y) * picture.Stride()], static_cast<std::size_t>(cropped.Stride()));
    // The last byte's dots beyond the width are not part of it.
    if (width % 8 != 0) {
        const auto mask = static_cast<std::uint8_t>(0xFF << (8 - width % 8));
        for (int y = 0; y < cropped.height; ++y)
            cropped.bits[static_cast<std::size_t>(y) * cropped.Stride() + cropped.Stride() - 1] &= mask;
    }
    return cropped;
}

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height) + " pontos"; }

}  // namespace

void Decoder::Command::Reset()
{
    row = nullptr;
    named = false;
    kept.clear();
    payload.clear();
    head.clear();
    length = payloadLeft = untilNul = 0;
    inPayload = false;
    segment = 0;
    oversized = false;
    doneAtArrival = false;
    raster.started = raster.valid = false;
    raster.widthBytes = raster.rows = raster.rowsDone = 0;
    raster.scaleX = raster.scaleY = 1;
    raster.row.clear();
    raster.chunk = Bitmap();
}

Decoder::Decoder(std::function<Clock::time_point()> now) : now_(std::move(now)), command_(std::make_unique<Command>()) {}

Decoder::~Decoder() = default;

std::vector<Event> Decoder::Feed(std::string_view bytes)
{
    sheetGiven_ = false;
    if (state_.Prints()) {
        input_.append(bytes);
        Decode();
    } else if (!bytes.empty()) {
        if (held_.empty()) {
            Event waiting;
            waiting.kind = EventKind::Waiting;
            waiting.what = "→ a impressora não imprime (" + StateText(state_) + "): o que chega espera";
            Emit(std::move(waiting));
        }
        held_.append(bytes);
        ScanHeld();
    }
    return std::exchange(events_, {});
}

std::vector<Event> Decoder::Finish()
{
    if (state_.Prints() && Unread()) {
        const bool pause = std::exchange(pauseAtSheets_, false);
        Decode();
        pauseAtSheets_ = pause;
    }
    EndTextRun();
    if (inCommand_) {
        Event unfinished;
        unfinished.bytes = command_->length <= HeadLength ? command_->head : command_->head.substr(0, 16);
        unfinished.length = command_->length <= HeadLength ? 0 : command_->length;
        unfinished.what = "desconhecido";
        Emit(std::move(unfinished));
        inCommand_ = false;
    }
    if (!held_.empty()) {
        Event dropped;
        dropped.kind = EventKind::Waiting;
        dropped.what = "→ " + std::to_string(held_.size()) + " byte(s) esperavam a impressora voltar a imprimir: descartados";
        Emit(std::move(dropped));
        held_.clear();
        heldScanned_ = 0;
    }
    return std::exchange(events_, {});
}

std::vector<Event> Decoder::SetState(const PrinterState& state)
{
    const bool printed = state_.Prints();
    state_ = state;
    if (!printed && state_.Prints())
        Release();
    return std::exchange(events_, {});
}

void Decoder::Emit(Event event)
{
    sheetGiven_ = sheetGiven_ || event.sheet;
    events_.push_back(std::move(event));
}

void Decoder::Decode()
{
    for (;;) {
        if (pauseAtSheets_ && sheetGiven_)
            break;
        if (inCommand_) {
            if (!Continue(*command_))
                break;
            continue;
        }
        if (at_ >= input_.size())
            break;
        const auto byte = static_cast<unsigned char>(input_[at_]);
        if (IsText(byte)) {
            AddCharacter(byte);
            ++at_;
            continue;
        }
        EndTextRun();
        command_->Reset();
        command_->doneAtArrival = at_ < doneAtArrival_;
        inCommand_ = true;
    }
    input_.erase(0, at_);
    doneAtArrival_ -= std::min(doneAtArrival_, at_);
    at_ = 0;
}

std::size_t Decoder::Take(Command& command, std::size_t wanted)
{
    const std::size_t count = std::min(wanted, input_.size() - at_);
    if (command.head.size() < HeadLength)
        command.head.append(input_, at_, std::min(count, HeadLength - command.head.size()));
    command.length += count;
    at_ += count;
    return count;
}

// Frames the command as far as the bytes go: false when it needs more of
// them, true once it is complete and done.
bool Decoder::Continue(Command& command)
{
    for (;;) {
        if (!command.named) {
            const std::size_t at = at_;
            const std::size_t nameLength =
                CommandTable::NameLength(static_cast<unsigned char>(command.kept.empty() ? input_[at_] : command.kept[0]));
            command.kept.append(input_, at, Take(command, nameLength - command.kept.size()));
            if (command.kept.size() < nameLength)
                return false;
            command.named = true;
            command.row = CommandTable::Find(command.kept);
            if (!command.row)
                break;
            continue;
        }
        const auto& row = *static_cast<const CommandTable::Row*>(command.row);
        const Step step = row.frame(command.kept, command.segment);
        if (step.kind == Step::Done)
            break;
        if (step.kind == Step::Header) {
            const std::size_t at = at_;
            command.kept.append(input_, at, Take(command, step.count - command.kept.size()));
            if (command.kept.size() < step.count)
                return false;
            continue;
        }
        if (!command.inPayload) {
            command.inPayload = true;
            command.payloadLeft = step.kind == Step::Payload ? step.count : 0;
            command.untilNul = 0;
        }
        std::size_t count = 0;
        bool ended = false;
        if (step.kind == Step::UntilNul) {
            const std::size_t most = std::min<std::uint64_t>(step.count - command.untilNul, input_.size() - at_);
            const char* const from = input_.data() + at_;
            const void* const nul = std::memchr(from, 0, most);
            count = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - from) + 1 : most;
            command.untilNul += count;
            ended = nul || command.untilNul >= step.count;
        } else {
            count = std::min<std::uint64_t>(command.payloadLeft, input_.size() - at_);
            command.payloadLeft -= count;
            ended = command.payloadLeft == 0;
        }
        const std::string_view piece(input_.data() + at_, count);
        Take(command, count);
        if (row.stream) {
            row.stream(*this, command, piece);
        } else if (!command.oversized) {
            if (command.payload.size() + count > KeptPayload) {
                command.oversized = true;
                std::string().swap(command.payload);
            } else {
                command.payload.append(piece);
            }
        }
        if (!ended)
            return false;
        command.inPayload = false;
        ++command.segment;
    }
    inCommand_ = false;
    Emit(CommandTable::Perform(*this, command));
    return true;
}

// The real-time commands in what waits are done as they arrive, as a
// printer's receiving end does, wherever they stand.
void Decoder::ScanHeld()
{
    Command command;
    while (!state_.Prints() && heldScanned_ < held_.size()) {
        const std::size_t at = held_.find('\x10', heldScanned_);
        if (at == std::string::npos) {
            heldScanned_ = held_.size();
            break;
        }
        if (held_.size() - at < 2) {
            heldScanned_ = at;
            break;
        }
        command.Reset();
        command.kept = held_.substr(at, 2);
        const auto* row = CommandTable::Find(command.kept);
        if (!row || !row->realTime) {
            heldScanned_ = at + 1;
            continue;
        }
        Step step;
        while ((step = row->frame(command.kept, 0)).kind == Step::Header && held_.size() - at >= step.count)
            command.kept = held_.substr(at, step.count);
        if (step.kind == Step::Header) {
            heldScanned_ = at;
            break;
        }
        command.row = row;
        command.named = true;
        command.head = command.kept;
        command.length = command.kept.size();
        heldScanned_ = at + command.kept.size();
        Emit(CommandTable::Perform(*this, command));
    }
    if (state_.Prints())
        Release();
}

// What waited is decoded, its real-time commands not done again.
void Decoder::Release()
{
    if (!held_.empty()) {
        Event released;
        released.kind = EventKind::Waiting;
        released.what = "→ a impressora volta a imprimir: " + std::to_string(held_.size()) + " byte(s) esperavam";
        Emit(std::move(released));
        doneAtArrival_ = input_.size() + heldScanned_;
        input_ += held_;
        held_.clear();
        heldScanned_ = 0;
    }
    Decode();
}

// A character that no longer fits prints the line and starts the next one,
// as the printer wraps a full line.
void Decoder::AddCharacter(unsigned char byte)
{
    const int width = mode_.CharWidth();
    if (lineWidth_ > 0 && lineWidth_ + width > AreaWidth()) {
        EndTextRun();
        PrintLine();
    }
    if (line_.empty() || line_.back().mode != mode_ || line_.back().image.width > 0) {
        line_.emplace_back();
        line_.back().mode = mode_;
    }
    line_.back().text += static_cast<char>(byte);
    lineWidth_ += width;
    textRun_ += static_cast<char>(byte);
}

void Decoder::EndTextRun()
{
    if (textRun_.empty())
        return;
    Event text;
    text.kind = EventKind::Text;
    text.bytes.swap(textRun_);
    Emit(std::move(text));
}

int Decoder::AreaWidth() const noexcept { return std::max(1, std::min(areaWidth_, PrintWidth - leftMargin_)); }

int Decoder::AlignedLeft(int width) const noexcept
{
    const int free = std::max(0, AreaWidth() - width);
    return leftMargin_ + (alignment_ == 1 ? free / 2 : alignment_ == 2 ? free : 0);
}

void Decoder::PrintLine()
{
    PaperLine printed;
    for (const Run& run : line_)
        printed.height = std::max(printed.height, run.Height());
    printed.advance = std::max(lineSpacing_, printed.height);
    printed.left = AlignedLeft(lineWidth_);
    printed.upsideDown = upsideDown_;
    printed.runs.swap(line_);
    line_.clear();
    lineWidth_ = 0;
    AddLine(std::move(printed));
}

void Decoder::FeedLine()
{
    PaperLine fed;
    fed.advance = lineSpacing_;
    AddLine(std::move(fed));
}

// The line, if there is one, is printed and the paper moves on by dots, or
// by the line's height when that is more.
void Decoder::FeedDots(int dots)
{
    if (line_.empty()) {
        if (dots > 0) {
            PaperLine fed;
            fed.advance = dots;
            AddLine(std::move(fed));
        }
        return;
    }
    const int spacing = lineSpacing_;
    lineSpacing_ = dots;
    PrintLine();
    lineSpacing_ = spacing;
}

// The line being filled is the first of the lines fed.
void Decoder::FeedLines(int lines)
{
    if (!line_.empty()) {
        if (lines == 0) {
            FeedDots(0);
            return;
        }
        PrintLine();
        --lines;
    }
    while (lines-- > 0)
        FeedLine();
}

bool Decoder::Tab()
{
    int next = -1;
    if (!tabsSet_) {
        next = (lineWidth_ / 96 + 1) * 96;  // every 8 characters of font A
    } else {
        for (const int stop : tabs_) {
            if (stop > lineWidth_) {
                next = stop;
                break;
            }
        }
    }
    if (next < 0 || next > AreaWidth())
        return false;
    Run blank;
    blank.mode = mode_;
    blank.blank = next - lineWidth_;
    line_.push_back(std::move(blank));
    lineWidth_ = next;
    return true;
}

void Decoder::AddLine(PaperLine line)
{
    uncutLength_ += line.advance;
    uncutBytes_ += Cost(line);
    lines_.push_back(std::move(line));
    if (uncutLength_ >= partLength_ || uncutBytes_ >= PartBytes)
        CutPart();
}

// A picture of its own: the line being filled is printed first.
void Decoder::AddPicture(Bitmap picture, std::string caption)
{
    if (!line_.empty())
        PrintLine();
    picture = Cropped(std::move(picture), AreaWidth());
    PaperLine line;
    line.height = line.advance = picture.height;
    line.left = AlignedLeft(picture.width);
    line.caption = std::move(caption);
    Run run;
    run.image = std::move(picture);
    line.runs.push_back(std::move(run));
    AddLine(std::move(line));
}

// A picture on the line, beside the characters; what does not fit is not printed.
void Decoder::AddLinePicture(Bitmap picture)
{
    const int room = AreaWidth() - lineWidth_;
    if (room <= 0 || picture.width == 0)
        return;
    Run run;
    run.mode = mode_;
    run.image = Cropped(std::move(picture), room);
    lineWidth_ += run.image.width;
    line_.push_back(std::move(run));
}

std::string Decoder::PrintBarcode(const Symbol& symbol, const char* type, const std::string& data)
{
    if (!symbol.problem.empty())
        return symbol.problem;
    const Bitmap bars = symbol.modules.Scaled(barcodes_.moduleWidth, barcodes_.height);
    if (bars.width > AreaWidth())
        return "mais largo que a área de impressão (" + std::to_string(bars.width) + " pontos)";
    if (!line_.empty())
        PrintLine();
    PrintMode font;
    font.fontB = barcodes_.fontB;
    const int left = AlignedLeft(bars.width);
    // The human-readable text is centred on the bars.
    const auto text = [&] {
        PaperLine line;
        Run run;
        run.text = symbol.text;
        run.mode = font;
        line.left = std::max(0, left + (bars.width - run.Width()) / 2);
        line.height = line.advance = font.CharHeight();
        line.runs.push_back(std::move(run));
        AddLine(std::move(line));
    };
    if ((barcodes_.textPosition & 1) != 0)
        text();
    AddPicture(bars, std::string("[código de barras ") + type + " " + Utf8FromLatin1(data) + "]");
    if ((barcodes_.textPosition & 2) != 0)
        text();
    return {};
}

std::string Decoder::PrintQrCode()
{
    if (barcodes_.qrData.empty())
        return "nenhum dado guardado";
    const Symbol symbol = QrCode(barcodes_.qrData, barcodes_.qrLevel);
    if (!symbol.problem.empty())
        return symbol.problem;
    Bitmap picture = symbol.modules.Scaled(barcodes_.qrModule, barcodes_.qrModule);
    if (picture.width > AreaWidth())
        return "mais largo que a área de impressão (" + std::to_string(picture.width) + " pontos)";
    AddPicture(std::move(picture), "[QR code " + Utf8FromLatin1(barcodes_.qrData) + "]");
    return {};
}

// GS ( L and GS 8 L, m = 48: store a raster image (function 112), print it
// (function 2 or 50). False for the other functions, which are not drawn.
bool Decoder::Graphics(const std::string& payload, Event& event)
{
    if (payload.size() < 2 || payload[0] != '0')
        return false;
    const auto at = [&payload](std::size_t index) { return static_cast<unsigned char>(payload[index]); };
    if (at(1) == 2 || at(1) == 50) {
        if (graphic_.width == 0) {
            event.what += "imprime a guardada: não há nenhuma";
            return true;
        }
        event.what += "imprime a guardada, de " + Size(graphic_.width, graphic_.height);
        const std::string caption = "[imagem de " + Size(graphic_.width, graphic_.height) + "]";
        AddPicture(std::exchange(graphic_, Bitmap()), caption);
        return true;
    }
    if (at(1) != 112 || payload.size() < 10)
        return false;
    const int scaleX = at(3);
    const int scaleY = at(4);
    if (at(2) != 48 || (scaleX != 1 && scaleX != 2) || (scaleY != 1 && scaleY != 2)) {
        event.kind = EventKind::Known;
        event.what += "em tons ou escala que não desenha";
        return true;
    }
    const int width = at(6) | at(7) << 8;
    const int height = at(8) | at(9) << 8;
    Bitmap image(width, height);
    const std::size_t data = std::min(image.bits.size(), payload.size() - 10);
    std::memcpy(image.bits.data(), payload.data() + 10, data);
    graphic_ = image.Scaled(scaleX, scaleY);
    event.kind = EventKind::Setting;
    event.what += "guarda " + Size(graphic_.width, graphic_.height);
    return true;
}

// GS v 0 m xL xH yL yH: each row of x bytes goes onto the paper as it
// completes, in pieces of ChunkRows rows.
void Decoder::RasterBytes(Command& command, std::string_view bytes)
{
    auto& raster = command.raster;
    if (!raster.started) {
        raster.started = true;
        const unsigned char m = static_cast<unsigned char>(command.kept[3]);
        const int mode = m >= '0' ? m - '0' : m;
        raster.valid = mode >= 0 && mode <= 3;
        raster.widthBytes = static_cast<unsigned char>(command.kept[4]) | static_cast<unsigned char>(command.kept[5]) << 8;
        raster.rows = static_cast<unsigned char>(command.kept[6]) | static_cast<unsigned char>(command.kept[7]) << 8;
        raster.scaleX = (mode & 1) != 0 ? 2 : 1;
        raster.scaleY = (mode & 2) != 0 ? 2 : 1;
    }
    if (!raster.valid)
        return;
    const int width = std::min(raster.widthBytes * 8 * raster.scaleX, AreaWidth());
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(raster.widthBytes) - raster.row.size());
        raster.row.append(bytes.substr(0, count));
        bytes.remove_prefix(count);
        if (raster.row.size() < static_cast<std::size_t>(raster.widthBytes))
            break;
        Bitmap& chunk = raster.chunk;
        if (chunk.width == 0)
            chunk = Bitmap(width, 0);
        for (int copy = 0; copy < raster.scaleY; ++copy) {
            const std::size_t top = chunk.bits.size();
            ++chunk.height;
            chunk.bits.resize(top + chunk.Stride());
            if (raster.scaleX == 1) {
                std::memcpy(&chunk.bits[top], raster.row.data(), static_cast<std::size_t>(chunk.Stride()));
                if (width % 8 != 0)
                    chunk.bits[top + chunk.Stride() - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
            } else {
                for (int x = 0; x < width; ++x) {
                    const int source = x / 2;
                    if ((static_cast<unsigned char>(raster.row[source / 8]) & (0x80 >> (source % 8))) != 0)
                        chunk.bits[top + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        raster.row.clear();
        ++raster.rowsDone;
        if (chunk.height >= ChunkRows)
            FlushRaster(command);
    }
}

void Decoder::FlushRaster(Command& command)
{
    auto& raster = command.raster;
    if (raster.chunk.height == 0)
        return;
    // The text file names the image once, by its whole size.
    const bool first = raster.rowsDone * raster.scaleY <= ChunkRows;
    AddPicture(std::exchange(raster.chunk, Bitmap()),
               first ? "[imagem de " + Size(raster.widthBytes * 8 * raster.scaleX, raster.rows * raster.scaleY) + "]"
                     : std::string());
}

bool Decoder::EndRaster(Command& command)
{
    if (!command.raster.started)
        RasterBytes(command, {});
    if (!command.raster.valid)
        return false;
    FlushRaster(command);
    return true;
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
    sheet->part = part_ > 0 ? part_ + 1 : 0;
    part_ = 0;
    uncutLength_ = 0;
    uncutBytes_ = 0;
    return sheet;
}

void Decoder::CutPart()
{
    auto sheet = std::make_shared<Sheet>();
    sheet->lines.swap(lines_);
    sheet->part = ++part_;
    sheet->continued = true;
    uncutLength_ = 0;
    uncutBytes_ = 0;
    Event part;
    part.kind = EventKind::Part;
    part.what = "→ papel sem corte com mais de " + std::to_string(partLength_) + " pontos: gravado em partes, esta é a " +
                std::to_string(part_) + "ª";
    part.sheet = std::move(sheet);
    Emit(std::move(part));
}

// The page is printed in its own settings; the current ones are kept.
void Decoder::PrintSelfTestPage()
{
    if (!line_.empty())
        PrintLine();
    Decoder page(now_);
    page.Feed(SelfTestPageBytes());
    page.Finish();
    if (!page.line_.empty())
        page.PrintLine();
    for (PaperLine& line : page.lines_)
        AddLine(std::move(line));
}

// The line being filled is dropped, as the printer clears its buffer, and
// every setting is back to its start.
void Decoder::Initialise()
{
    line_.clear();
    lineWidth_ = 0;
    mode_ = PrintMode();
    lineSpacing_ = DefaultLineSpacing;
    alignment_ = 0;
    upsideDown_ = false;
    leftMargin_ = 0;
    areaWidth_ = PrintWidth;
    tabs_.clear();
    tabsSet_ = false;
    barcodes_ = Barcodes();
    graphic_ = Bitmap();
}

void Decoder::PulseDrawer(int milliseconds) { drawerUntil_ = now_() + std::chrono::milliseconds(milliseconds); }

unsigned char Decoder::Status(bool realTime, int n) const
{
    const bool pulsing = now_() < drawerUntil_;
    return realTime ? RealTimeStatus(state_, pulsing, n) : TransmitStatus(state_, pulsing, n);
}

void Decoder::RecoverFromError(bool clearBuffers)
{
    state_.cutterError = false;
    if (!clearBuffers)
        return;
    // What had arrived by then: what follows the request is kept.
    held_.erase(0, heldScanned_);
    heldScanned_ = 0;
    line_.clear();
    lineWidth_ = 0;
}

}  // namespace rq::sim
