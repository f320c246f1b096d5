#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/event.h"
#include "sim/paper.h"
#include "sim/state.h"

namespace rq::sim {

struct Symbol;

// Decodes the byte stream a printer receives into events, in order, and
// lays out the paper. Reads may split a command anywhere: the events are the
// same however the stream is cut into reads. A text run is reported when the
// byte after it arrives (or the paper line is full), a command when its last
// byte arrives.
//
// Every command of the set takes its length, whether it is drawn or not, so
// that its parameters never print as text. Its payload, however long, is
// streamed (a raster image, line by line) or kept up to a limit; the paper
// since the last cut is given out in parts of at most PartLength() dots, so
// the memory held does not grow with the paper.
//
// While the state stops the printing, what arrives waits, and only the
// real-time requests in it (DLE EOT, DLE ENQ, DLE DC4) are done at once; the
// rest is decoded when the printer prints again.
class Decoder {
public:
    using Clock = std::chrono::steady_clock;

    // now: the clock a drawer pulse is timed by.
    explicit Decoder(std::function<Clock::time_point()> now = Clock::now);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The events completed by these bytes.
    std::vector<Event> Feed(std::string_view bytes);
    // With this on, Feed stops after each event that gives paper out (a cut,
    // a part), leaving the rest of the bytes Unread for the next Feed, which
    // may be given none: one sheet at a time for a program that draws them.
    void SetPauseAtSheets(bool pause) noexcept { pauseAtSheets_ = pause; }
    bool Unread() const noexcept { return !input_.empty(); }
    // Forgets the bytes left unread, as a printer switched off loses them.
    void DropUnread() noexcept { input_.clear(); }
    // At the end of input: the bytes left unread decoded, then text still
    // waiting and an unfinished command (as Unknown). The paper not yet cut
    // stays where it is; what waits for the printer to print again is dropped.
    std::vector<Event> Finish();
    // The paper printed since the last cut (or the last part), not counting
    // the line that is still being filled.
    const std::vector<PaperLine>& Uncut() const noexcept { return lines_; }
    // Whether the line being filled has anything on it.
    bool LineStarted() const noexcept { return !line_.empty(); }

    const PrinterState& State() const noexcept { return state_; }
    // A new state; when the printer can print again, what waited is decoded.
    std::vector<Event> SetState(const PrinterState& state);
    // Bytes that wait for the printer to print again.
    std::size_t Held() const noexcept { return held_.size(); }

    static constexpr int DefaultPartLength = 16384;
    int PartLength() const noexcept { return partLength_; }
    void SetPartLength(int dots) noexcept { partLength_ = dots; }

private:
    friend struct CommandTable;
    struct Command;

    void Decode();
    bool Continue(Command& command);
    std::size_t Take(Command& command, std::size_t wanted);
    void AddCharacter(unsigned char byte);
    void EndTextRun();
    void Emit(Event event);
    void Release();
    void ScanHeld();

    // What the commands do to the paper (command_table.cpp calls them).
    void PrintLine();
    void FeedLine();
    void FeedDots(int dots);
    void FeedLines(int lines);
    bool Tab();
    void AddLine(PaperLine line);
    void AddPicture(Bitmap picture, std::string caption);
    void AddLinePicture(Bitmap picture);
    void FlushRaster(Command& command);
    std::string PrintBarcode(const Symbol& symbol, const char* type, const std::string& data);
    std::string PrintQrCode();
    bool Graphics(const std::string& payload, Event& event);
    void RasterBytes(Command& command, std::string_view bytes);
    bool EndRaster(Command& command);
    int AlignedLeft(int width) const noexcept;
    int AreaWidth() const noexcept;
    std::shared_ptr<const Sheet> CutPaper(CutKind kind);
    void CutPart();
    void PrintSelfTestPage();
    void Initialise();
    void PulseDrawer(int milliseconds);
    unsigned char Status(bool realTime, int n) const;
    void RecoverFromError(bool clearBuffers);

    std::function<Clock::time_point()> now_;
    std::vector<Event> events_;
    bool pauseAtSheets_ = false;
    bool sheetGiven_ = false;
    std::string input_;     // bytes not yet decoded
    std::size_t at_ = 0;    // the next of them
    std::unique_ptr<Command> command_;  // the command coming in
    bool inCommand_ = false;
    std::size_t doneAtArrival_ = 0;     // bytes of input_ whose real-time commands were done
    std::string held_;      // what waits while the printer does not print
    std::size_t heldScanned_ = 0;       // the real-time commands before this are done

    std::string textRun_;
    std::vector<Run> line_;
    int lineWidth_ = 0;
    std::vector<PaperLine> lines_;
    int uncutLength_ = 0;
    std::size_t uncutBytes_ = 0;
    int part_ = 0;
    int partLength_ = DefaultPartLength;

    PrintMode mode_;
    int lineSpacing_ = DefaultLineSpacing;
    int alignment_ = 0;  // 0 left, 1 centre, 2 right
    bool upsideDown_ = false;
    int leftMargin_ = 0;
    int areaWidth_ = PrintWidth;
    std::vector<int> tabs_;  // dots
    bool tabsSet_ = false;   // false: every 8 columns of font A

    struct Barcodes {
        int height = 162;
        int moduleWidth = 3;
        int textPosition = 0;  // 0 none, 1 above, 2 below, 3 both
        bool fontB = false;
        int qrModule = 3;
        int qrLevel = 1;  // 0 L, 1 M, 2 Q, 3 H
        std::string qrData;
    } barcodes_;
    Bitmap graphic_;  // graphics stored for printing (GS ( L)

    PrinterState state_;
    Clock::time_point drawerUntil_{};
};

// The byte stream of the virtual printer's self-test page.
const std::string& SelfTestPageBytes();

}  // namespace rq::sim
