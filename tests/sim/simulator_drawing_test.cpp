// The pictures the virtual printer saves: the pixels of emphasis, alignment,
// size, reverse, upside-down, underline and a raster image; barcodes and QR
// codes read back from the PNG by a real barcode reader (zbarimg); every
// cut saving its sheet; a long sheet saved in parts, and a signal while it
// is drawn leaving no partial picture behind.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "simulator_process.h"
#include "targets.h"
#include "tool_commands.h"

namespace {

using rq::test::FromHex;
using rq::test::SimulatorProcess;
using rq::test::TempDir;

void WriteTo(const std::string& device, const std::string& bytes)
{
    const int fd = open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// The first sheet's picture of these bytes, cut by GS V 0.
QImage Picture(const std::string& bytes)
{
    TempDir dir;
    SimulatorProcess simulator({"--out", dir.Path()});
    WriteTo(simulator.WaitUntilReady(), bytes + FromHex("1D 56 00"));
    simulator.LinesUntilMarker();
    return QImage(QString::fromStdString(dir / "recibo-0001.png"));
}

bool Ink(QRgb pixel) { return qAlpha(pixel) == 255 && qRed(pixel) < 128; }

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom past the last
    int count = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The ink on the paper.
Box InkBox(const QImage& image)
{
    Box box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!Ink(image.pixel(x, y)))
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
            ++box.count;
        }
    }
    return box;
}

const QRgb ink = qRgb(25, 25, 30);
const QRgb paper = qRgb(255, 255, 250);

// The paper's printable width starts 32 pixels in, the first line 24 down.
TEST(PictureTest, RasterImageDotsAreItsPixels)
{
    const QImage image = Picture(FromHex("1D 76 30 00 01 00 02 00 F0 0F"));
    ASSERT_EQ(image.size(), QSize(576, 2 + 36));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(image.pixel(32 + x, 24), x < 4 ? ink : paper) << x;
        EXPECT_EQ(image.pixel(32 + x, 25), x < 4 ? paper : ink) << x;
    }
    EXPECT_EQ(image.pixel(31, 24), paper);
    EXPECT_EQ(image.pixel(40, 24), paper);
}

TEST(PictureTest, EmphasisDarkensTheSameText)
{
    const Box normal = InkBox(Picture("HHHH\n"));
    const Box bold = InkBox(Picture("\x1B" "E\x01HHHH\n"));
    EXPECT_GT(bold.count, normal.count * 5 / 4);
    EXPECT_LE(bold.right, 32 + 48);
}

TEST(PictureTest, AlignmentPlacesTheInk)
{
    const Box left = InkBox(Picture("HHHH\n"));
    const Box centre = InkBox(Picture("\x1B" "a\x01HHHH\n"));
    const Box right = InkBox(Picture("\x1B" "a\x02HHHH\n"));
    EXPECT_GE(left.left, 32);
    EXPECT_LT(left.right, 32 + 48 + 1);
    // The four cells from 232 to 280 of the print width, and from 464 to 512.
    EXPECT_GE(centre.left, 32 + 232);
    EXPECT_LE(centre.right, 32 + 280);
    EXPECT_EQ(centre.left - (32 + 232), left.left - 32);
    EXPECT_EQ(right.left - (32 + 464), left.left - 32);
}

// Each dot of a character becomes a block of dots, as a printer enlarges.
TEST(PictureTest, SizeEnlargesTheCharacter)
{
    const Box normal = InkBox(Picture("H\n"));
    const Box doubled = InkBox(Picture("\x1D!\x11H\n"));
    const Box wide = InkBox(Picture("\x1D!\x20H\n"));
    EXPECT_EQ(doubled.Width(), 2 * normal.Width());
    EXPECT_EQ(doubled.Height(), 2 * normal.Height());
    EXPECT_EQ(doubled.count, 4 * normal.count);
    EXPECT_EQ(wide.Width(), 3 * normal.Width());
    EXPECT_EQ(wide.Height(), normal.Height());
}

TEST(PictureTest, ReverseFillsTheCell)
{
    const Box box = InkBox(Picture("\x1D" "B\x01 \n"));
    EXPECT_EQ(box.left, 32);
    EXPECT_EQ(box.top, 24);
    EXPECT_EQ(box.Width(), 12);
    EXPECT_EQ(box.Height(), 24);
    EXPECT_EQ(box.count, 12 * 24);
}

TEST(PictureTest, UnderlineIsARowUnderTheCell)
{
    const Box box = InkBox(Picture("\x1B-\x01  \n"));
    EXPECT_EQ(box.left, 32);
    EXPECT_EQ(box.Width(), 24);
    EXPECT_EQ(box.Height(), 1);
    EXPECT_EQ(box.top, 24 + 22);
}

// Turned half round within the print width: the first character ends up at
// its right end, upside down.
TEST(PictureTest, UpsideDownTurnsTheLine)
{
    const Box upright = InkBox(Picture("L\n"));
    const Box turned = InkBox(Picture("\x1B{\x01L\n"));
    EXPECT_EQ(turned.right, 32 + 512 - (upright.left - 32));
    EXPECT_EQ(turned.Height(), upright.Height());
    EXPECT_EQ(turned.count, upright.count);
}

// What a barcode reader finds in the picture, one symbol a line.
std::string Read(const std::string& png)
{
    std::string found;
    FILE* reader = popen(("zbarimg -q --raw '" + png + "' 2>/dev/null").c_str(), "r");
    if (!reader)
        return "no zbarimg";
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, reader))
        found += chunk;
    pclose(reader);
    return found;
}

struct Symbol {
    const char* name;
    std::string bytes;
    std::string read;
};

void PrintTo(const Symbol& symbol, std::ostream* out) { *out << symbol.name; }

class BarcodeTest : public ::testing::TestWithParam<Symbol> {
protected:
    TempDir dir;
};

TEST_P(BarcodeTest, ReaderGetsTheDataBack)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    WriteTo(simulator.WaitUntilReady(), GetParam().bytes + "\n" + FromHex("1D 56 00"));
    simulator.LinesUntilMarker();
    EXPECT_EQ(Read(dir / "recibo-0001.png"), GetParam().read + "\n");
}

std::string Counted(unsigned char m, const std::string& data)
{
    return "\x1Dk" + std::string(1, static_cast<char>(m)) + std::string(1, static_cast<char>(data.size())) + data;
}

INSTANTIATE_TEST_SUITE_P(Symbols, BarcodeTest, ::testing::Values(
    Symbol{"Code128", Counted(73, "{BRQ-4700-1"), "RQ-4700-1"},
    Symbol{"Code128SetC", Counted(73, FromHex("7B 43 0C 22 38")), "123456"},
    Symbol{"Ean13", Counted(67, "590123412345"), "5901234123457"},
    Symbol{"Ean13EndedByNul", "\x1Dk\x02" "590123412345" + std::string(1, '\0'), "5901234123457"},
    Symbol{"Ean8", Counted(68, "9638507"), "96385074"},
    Symbol{"UpcA", Counted(65, "03600029145"), "0036000291452"},
    Symbol{"UpcE", Counted(66, "0123456"), "0012345000065"},
    Symbol{"Code39", Counted(69, "RQ-4700"), "RQ-4700"},
    Symbol{"Itf", Counted(70, "12345678"), "12345678"},
    Symbol{"Codabar", Counted(71, "A40156B"), "A40156B"},
    Symbol{"Code93", Counted(72, "RQ4700"), "RQ4700"},
    Symbol{"Code128WithTextAndHeight", FromHex("1D 48 03 1D 68 40 1D 77 02") + Counted(73, "{B12-ab"), "12-ab"},
    Symbol{"QrCode", FromHex("1B 61 01 1D 28 6B 03 00 31 43 05 1D 28 6B 03 00 31 45 33 1D 28 6B 27 00 31 50 30") +
                         "https://www.torvi.example/rq4700?x=1" + FromHex("1D 28 6B 03 00 31 51 30"),
           "https://www.torvi.example/rq4700?x=1"}),
    [](const ::testing::TestParamInfo<Symbol>& symbol) { return std::string(symbol.param.name); });

struct Cut {
    const char* name;
    std::string bytes;
    std::string log;
    std::string paper;
    int length;  // dots of paper
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class CutTest : public ::testing::TestWithParam<Cut> {
protected:
    TempDir dir;
};

TEST_P(CutTest, SavesTheSheet)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    WriteTo(simulator.WaitUntilReady(), "A\n" + FromHex(GetParam().bytes));
    const std::string name = dir / "recibo-0001";
    EXPECT_EQ(simulator.LinesUntilMarker(),
              (std::vector<std::string>{"[41] texto \"A\"", "[0A] LF: imprime a linha", GetParam().log,
                                        "→ papel gravado: " + name + ".txt e " + name + ".png"}));
    EXPECT_EQ(rq::test::ReadFile(name + ".txt"), GetParam().paper);
    EXPECT_EQ(rq::test::PngSize(name + ".png"), (rq::test::PictureSize{576, static_cast<unsigned>(GetParam().length + 36)}));
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutTest, ::testing::Values(
    Cut{"Full", "1D 56 00", "[1D 56 00] GS V: guilhotina, corte total", "A\n", 30},
    Cut{"PartialAsDigit", "1D 56 31", "[1D 56 31] GS V: guilhotina, corte parcial", "A\n", 30},
    Cut{"FeedAndFull", "1D 56 41 28", "[1D 56 41 28] GS V: guilhotina, avanço de 40 pontos e corte total", "A\n\n", 70},
    Cut{"FeedAndPartial", "1D 56 42 00", "[1D 56 42 00] GS V: guilhotina, avanço de 0 pontos e corte parcial", "A\n", 30},
    Cut{"OlderFull", "1B 69", "[1B 69] ESC i: guilhotina, corte total", "A\n", 30},
    Cut{"OlderPartial", "1B 6D", "[1B 6D] ESC m: guilhotina, corte parcial", "A\n", 30}),
    [](const ::testing::TestParamInfo<Cut>& cut) { return std::string(cut.param.name); });

// Lines of text, one after another, then what comes after them, written
// to the terminal from a thread.
class LongSheet {
public:
    LongSheet(const std::string& device, int lines, const std::string& after = {})
        : writer_(open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC), Text(lines) + after)
    {
    }

    static std::string Text(int lines)
    {
        std::string text;
        for (int line = 1; line <= lines; ++line)
            text += "Linha " + std::to_string(line) + " de um papel longo\n";
        return text;
    }

private:
    rq::test::BackgroundWriter writer_;
};

std::vector<std::string> Files(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    while (const dirent* entry = listing ? readdir(listing) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (listing)
        closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// A picture written whole: the PNG's last chunk, IEND, is there.
bool Whole(const std::string& png)
{
    const std::string bytes = rq::test::ReadFile(png);
    return bytes.size() > 12 && bytes.compare(bytes.size() - 12, 12, FromHex("00 00 00 00 49 45 4E 44 AE 42 60 82")) == 0;
}

class LongSheetTest : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

// Signalled while it draws the parts of a long sheet, it ends at once: the
// parts are whole, and no hidden file is left.
TEST_P(LongSheetTest, SignalWhileDrawingLeavesOnlyWholePictures)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    std::optional<LongSheet> sheet;
    sheet.emplace(device, 30000);
    std::vector<std::string> lines;
    while (lines.empty() || !StartsWith(lines.back(), "→ papel gravado: "))
        lines.push_back(simulator.ReadLine());
    EXPECT_EQ(lines.back(), "→ papel gravado: " + (dir / "recibo-0001.txt") + " e " + (dir / "recibo-0001.png") +
                                " (parte 1, o papel continua)");
    simulator.Signal(GetParam());
    const std::optional<int> status = simulator.EndsWithin(std::chrono::seconds(5));
    ASSERT_EQ(status, std::optional<int>(0)) << "still running 5 s after the signal; " << simulator.Errors();
    sheet.reset();
    const std::vector<std::string> rest = simulator.RestOfOutput();
    lines.insert(lines.end(), rest.begin(), rest.end());
    // The end, and the paper not cut when there was some; the sender cut off
    // when it was still sending.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "Impressora virtual desligada.");
    lines.pop_back();
    if (StartsWith(lines.back(), "Papel sem corte não gravado: "))
        lines.pop_back();
    if (lines.back() == "Dados ainda chegando ao desligar: o resto foi descartado.")
        lines.pop_back();
    EXPECT_FALSE(StartsWith(lines.back(), "Papel sem corte") || StartsWith(lines.back(), "Dados ainda")) << lines.back();
    for (const std::string& name : Files(dir.Path())) {
        EXPECT_FALSE(StartsWith(name, ".")) << name << " left behind";
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
            EXPECT_TRUE(Whole(dir / name)) << name;
            // 547 lines of 30 dots: the first to reach 16384.
            EXPECT_EQ(rq::test::PngSize(dir / name).height, 547u * 30 + 36) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, LongSheetTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             return signal.param == SIGINT ? "Interrupt" : signal.param == SIGTERM ? "Terminate" : "HangUp";
                         });

// The parts of 16384 dots (546 lines of 30 and a bit): the first eight are
// drawn, the ninth saved as text alone; the cut gives the last part.
TEST(LongSheetPartsTest, OnlyTheFirstPartsAreDrawn)
{
    TempDir dir;
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    std::vector<std::string> saved;
    {
        // Read while it is written: the log is long.
        LongSheet sheet(device, 5000, FromHex("1D 56 00"));
        while (saved.size() < 10) {
            const std::string line = simulator.ReadLine();
            if (StartsWith(line, "→ papel gravado: "))
                saved.push_back(line);
        }
    }
    const auto name = [&dir](int number) {
        char file[16];
        std::snprintf(file, sizeof file, "recibo-%04d", number);
        return dir / file;
    };
    EXPECT_EQ(saved[7], "→ papel gravado: " + name(8) + ".txt e " + name(8) + ".png (parte 8, o papel continua)");
    EXPECT_EQ(saved[8], "→ papel gravado: " + name(9) + ".txt (parte 9, o papel continua; sem figura: de um papel sem "
                        "corte, só as 8 primeiras partes são desenhadas)");
    EXPECT_EQ(saved[9], "→ papel gravado: " + name(10) + ".txt (parte 10, a última; sem figura: de um papel sem "
                        "corte, só as 8 primeiras partes são desenhadas)");
    EXPECT_FALSE(rq::test::Exists(name(9) + ".png"));
    // Every line is in the text files, each once.
    std::string text;
    for (int number = 1; number <= 10; ++number)
        text += rq::test::ReadFile(name(number) + ".txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5000);
    EXPECT_EQ(text.rfind("Linha 5000 de um papel longo\n"), text.size() - 29);
}

}  // namespace
