#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "first_receipt.h"
#include "sim/decoder.h"
#include "tool_command_log.h"
#include "tool_commands.h"

namespace {

using namespace std::string_literals;
using rq::sim::CutKind;
using rq::sim::Decoder;
using rq::sim::Event;
using rq::sim::EventKind;
using rq::test::FromHex;
using rq::test::LogLines;

// Everything the stream gives, the end of input included.
std::vector<Event> DecodeAll(const std::string& bytes)
{
    Decoder decoder;
    std::vector<Event> events = decoder.Feed(bytes);
    for (Event& event : decoder.Finish())
        events.push_back(std::move(event));
    return events;
}

struct Decoding {
    std::string name;
    std::string bytes;  // in hex
    std::vector<std::string> log;
};

void PrintTo(const Decoding& decoding, std::ostream* out) { *out << decoding.name; }

std::string DecodingName(const ::testing::TestParamInfo<Decoding>& param) { return param.param.name; }

class DecodingTest : public ::testing::TestWithParam<Decoding> {};

TEST_P(DecodingTest, GivesItsEvents)
{
    EXPECT_EQ(LogLines(DecodeAll(FromHex(GetParam().bytes))), GetParam().log);
}

// The tool's command table, one button each.
const std::vector<Decoding> toolCommandDecodings = [] {
    std::vector<Decoding> decodings;
    for (const rq::test::ToolCommand& command : rq::test::toolCommands)
        decodings.push_back({command.name, command.Hex(), rq::test::LogOf(command.name).lines});
    return decodings;
}();

INSTANTIATE_TEST_SUITE_P(ToolCommands, DecodingTest, ::testing::ValuesIn(toolCommandDecodings), DecodingName);

INSTANTIATE_TEST_SUITE_P(OtherCommands, DecodingTest, ::testing::Values(
    Decoding{"TextAndLineEnd", "41 42 0D 0A",
             {"[41 42] texto \"AB\"", "[0D] CR: retorno do carro", "[0A] LF: imprime a linha"}},
    Decoding{"CodePageLetters", "C7 E3 0A", {"[C7 E3] texto \"Çã\"", "[0A] LF: imprime a linha"}},
    Decoding{"ModeNormal", "1B 21 00", {"[1B 21 00] ESC !: modo normal"}},
    Decoding{"ModeFontB", "1B 21 01", {"[1B 21 01] ESC !: modo fonte B"}},
    Decoding{"ModeEmphasised", "1B 21 08", {"[1B 21 08] ESC !: modo negrito"}},
    Decoding{"ModeDoubleHeight", "1B 21 10", {"[1B 21 10] ESC !: modo altura dupla"}},
    Decoding{"ModeDoubleWidth", "1B 21 20", {"[1B 21 20] ESC !: modo largura dupla"}},
    Decoding{"ModeUnderline", "1B 21 80", {"[1B 21 80] ESC !: modo sublinhado"}},
    Decoding{"ModeOfTheReceiptName", "1B 21 21", {"[1B 21 21] ESC !: modo fonte B, largura dupla"}},
    Decoding{"ModeEverything", "1B 21 FF",
             {"[1B 21 FF] ESC !: modo fonte B, negrito, altura dupla, largura dupla, sublinhado"}},
    Decoding{"ModeUnusedBitsOnly", "1B 21 46", {"[1B 21 46] ESC !: modo normal"}},
    Decoding{"LineSpacing10", "1B 33 0A", {"[1B 33 0A] ESC 3: espaçamento entre linhas de 10 pontos"}},
    Decoding{"LineSpacing80", "1B 33 50", {"[1B 33 50] ESC 3: espaçamento entre linhas de 80 pontos"}},
    Decoding{"Initialise", "1B 40", {"[1B 40] ESC @: inicialização"}},
    Decoding{"PartialCut", "1D 56 01", {"[1D 56 01] GS V: guilhotina, corte parcial"}},
    Decoding{"FullCutAsDigit", "1D 56 30", {"[1D 56 30] GS V: guilhotina, corte total"}},
    Decoding{"PartialCutAsDigit", "1D 56 31", {"[1D 56 31] GS V: guilhotina, corte parcial"}},
    Decoding{"DrawerPin5", "1B 70 01 01 02",
             {"[1B 70 01 01 02] ESC p: gaveta, pino 5, 2 ms ligado, 4 ms desligado"}},
    Decoding{"DrawerPin2AsDigit", "1B 70 30 00 FF",
             {"[1B 70 30 00 FF] ESC p: gaveta, pino 2, 0 ms ligado, 510 ms desligado"}},
    Decoding{"DrawerPin5AsDigit", "1B 70 31 32 32",
             {"[1B 70 31 32 32] ESC p: gaveta, pino 5, 100 ms ligado, 100 ms desligado"}},
    // Known and ignored: the text around it stays one line.
    Decoding{"RecordSeparatorOfTheReceipt", "1E", {"[1E] RS: separador de registro, ignorado"}},
    Decoding{"RecordSeparatorInText", "41 1E 42 0A",
             {"[41] texto \"A\"", "[1E] RS: separador de registro, ignorado", "[42] texto \"B\"",
              "[0A] LF: imprime a linha"}},
    Decoding{"RecordSeparatorInACommand", "1B 1E", {"[1B 1E] desconhecido"}}),
    DecodingName);

INSTANTIATE_TEST_SUITE_P(Unknown, DecodingTest, ::testing::Values(
    Decoding{"Nul", "00", {"[00] desconhecido"}},
    Decoding{"BellAlone", "07", {"[07] desconhecido"}},
    Decoding{"Delete", "7F", {"[7F] desconhecido"}},
    Decoding{"ControlBytesOneEach", "02 03", {"[02] desconhecido", "[03] desconhecido"}},
    Decoding{"EscCommand", "1B 62 01", {"[1B 62] desconhecido", "[01] desconhecido"}},
    Decoding{"EscEsc", "1B 1B 07", {"[1B 1B] desconhecido", "[07] desconhecido"}},
    Decoding{"GsCommand", "1D 7E 41", {"[1D 7E] desconhecido", "[41] texto \"A\""}},
    Decoding{"FsCommand", "1C 42 41", {"[1C 42] desconhecido", "[41] texto \"A\""}},
    Decoding{"DleCommand", "10 41 41", {"[10 41] desconhecido", "[41] texto \"A\""}},
    Decoding{"UsCommand", "1F 41", {"[1F 41] desconhecido"}},
    Decoding{"CutMode", "1D 56 07", {"[1D 56 07] desconhecido"}},
    Decoding{"DrawerConnector", "1B 70 02 96 FF", {"[1B 70 02 96 FF] desconhecido"}},
    Decoding{"TextBetween", "41 19 42", {"[41] texto \"A\"", "[19] desconhecido", "[42] texto \"B\""}},
    Decoding{"CutOffByTheEnd", "1B 70 00", {"[1B 70 00] desconhecido"}},
    Decoding{"EscAtTheEnd", "41 1B", {"[41] texto \"A\"", "[1B] desconhecido"}}),
    DecodingName);

TEST(DecoderTest, DrawerAndCutCarryTheirValues)
{
    const std::vector<Event> events = DecodeAll(FromHex("1B 70 31 0A 14 1D 56 31"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::DrawerPulse);
    EXPECT_EQ(events[0].drawerPin, 5);
    EXPECT_EQ(events[0].onMs, 20);
    EXPECT_EQ(events[0].offMs, 40);
    EXPECT_EQ(events[1].kind, EventKind::Cut);
    EXPECT_EQ(events[1].cut, CutKind::Partial);
    ASSERT_TRUE(events[1].sheet);
    EXPECT_EQ(events[1].sheet->cut, CutKind::Partial);
}

// The first receipt of a run, with a ten-character date and an eight-character time.
const std::vector<std::string> receiptStatements = rq::test::FirstReceipt("01/02/2024", "12:34:56");

std::string Receipt()
{
    std::string bytes;
    for (const std::string& statement : receiptStatements)
        bytes += statement;
    return bytes;
}

// What the paper shows: statement 4 and the two line feeds of statement 5
// feed empty lines, and each of the last three feeds two.
const char* const receiptPaper =
    "       ==============================\n"
    "       ==  TORVI AUTOMACAO ==\n"
    "       ==============================\n"
    "\n"
    "\n"
    "\n"
    "Torvi Informatica Ltda\n"
    "Torvi \n"
    "\n"
    "C.N.P.J: 11.222.333/0001-81\n"
    "I.E: 10.203.040.506\n"
    "Rua das Palmeiras 48 - Jardim Norte\n"
    "Sao Paulo - SP\n"
    "==========================================\n"
    "Data:01/02/2024 Hora:12:34:56   COO:272921\n"
    "==========================================\n"
    "              www.torvi.example           \n"
    "                (11) 0000-4700            \n"
    "\n\n\n\n\n\n";

TEST(DecoderTest, TestReceiptGivesItsPaperThenDrawerAndCut)
{
    const std::vector<Event> events = DecodeAll(Receipt());
    const std::vector<std::string> log = LogLines(events);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), (std::vector<std::string>{
        rq::test::receiptSeparatorLine,
        rq::test::LogOf("DrawerPulse").lines[0],
        rq::test::LogOf("Cut").lines.back()}));
    const Event& cut = events.back();
    ASSERT_TRUE(cut.sheet);
    EXPECT_EQ(cut.sheet->Text(), receiptPaper);
    for (std::size_t at = 0; at + 1 < events.size(); ++at)
        EXPECT_FALSE(events[at].sheet) << "paper cut off early, at event " << at;
}

TEST(DecoderTest, ReceiptHeaderSwitchesModeAroundTheName)
{
    const std::vector<std::string> log = LogLines(DecodeAll(receiptStatements[1]));
    EXPECT_EQ(log, (std::vector<std::string>{
        "[20 20 20 20 20 20 20 3D 3D 20 20] texto \"       ==  \"",
        "[1B 21 21] ESC !: modo fonte B, largura dupla",
        "[54 4F 52 56 49 20 41 55 54 4F 4D 41 43 41 4F] texto \"TORVI AUTOMACAO\"",
        "[1B 21 00] ESC !: modo normal",
        "[20 3D 3D] texto \" ==\"",
        "[0D] CR: retorno do carro",
        "[0A] LF: imprime a linha"}));
}

// In dots: three lines at the default spacing of 30; three feeds of 10; two
// lines of text, 24 high, more than the spacing of 10; the feed of statement
// 8 and nine lines at 80; six feeds at 80.
TEST(DecoderTest, ReceiptLengthHonoursLineSpacing)
{
    const std::vector<Event> events = DecodeAll(Receipt());
    ASSERT_TRUE(events.back().sheet);
    const rq::sim::Sheet& sheet = *events.back().sheet;
    std::vector<int> advances;
    for (const rq::sim::PaperLine& line : sheet.lines)
        advances.push_back(line.advance);
    EXPECT_EQ(advances, (std::vector<int>{30, 30, 30, 10, 10, 10, 24, 24, 80, 80, 80, 80, 80, 80, 80, 80, 80,
                                          80, 80, 80, 80, 80, 80, 80}));
    EXPECT_EQ(sheet.Length(), 1448);
    const rq::sim::PaperLine& header = sheet.lines[1];
    ASSERT_EQ(header.runs.size(), 3u);
    EXPECT_TRUE(header.runs[1].mode.fontB);
    EXPECT_EQ(header.runs[1].mode.width, 2);
    EXPECT_EQ(header.runs[1].text, "TORVI AUTOMACAO");
}

TEST(DecoderTest, TallCharactersFeedMoreThanTheLineSpacing)
{
    const std::vector<Event> events = DecodeAll(FromHex("1B 33 0A 41 0A 1B 21 10 41 0A 1B 21 01 41 0A 0A 1D 56 00"));
    ASSERT_TRUE(events.back().sheet);
    std::vector<int> advances;
    for (const rq::sim::PaperLine& line : events.back().sheet->lines)
        advances.push_back(line.advance);
    EXPECT_EQ(advances, (std::vector<int>{24, 48, 17, 10}));
}

// 42 characters of font A fill the line; the 43rd starts the next one.
TEST(DecoderTest, FullLineWrapsOntoTheNext)
{
    const std::vector<Event> events = DecodeAll(std::string(43, 'x') + "\n\x1D\x56\x01");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].bytes, std::string(42, 'x'));
    EXPECT_EQ(events[1].bytes, "x");
    EXPECT_EQ(events[2].kind, EventKind::LineEnd);
    ASSERT_TRUE(events[3].sheet);
    EXPECT_EQ(events[3].sheet->Text(), std::string(42, 'x') + "\nx\n");
}

TEST(DecoderTest, FontBFitsFiftySixColumns)
{
    const std::vector<Event> events = DecodeAll("\x1B!\x01" + std::string(57, 'y') + "\n\x1DV0");
    ASSERT_TRUE(events.back().sheet);
    EXPECT_EQ(events.back().sheet->Text(), std::string(56, 'y') + "\ny\n");
}

TEST(DecoderTest, InitialiseDropsTheLineAndResetsModeAndSpacing)
{
    const std::vector<Event> events =
        DecodeAll(FromHex("1B 21 38 1B 33 50 41 42 1B 40 43 0A 0A 1D 56 00"));
    ASSERT_TRUE(events.back().sheet);
    const rq::sim::Sheet& sheet = *events.back().sheet;
    EXPECT_EQ(sheet.Text(), "C\n\n");
    ASSERT_EQ(sheet.lines.size(), 2u);
    EXPECT_EQ(sheet.lines[0].runs.at(0).mode, rq::sim::PrintMode());
    EXPECT_EQ(sheet.lines[0].advance, 30);
    EXPECT_EQ(sheet.lines[1].advance, 30);
}

TEST(DecoderTest, CutTakesTheLineStillBeingFilledAndStartsAFreshSheet)
{
    Decoder decoder;
    const std::vector<Event> first = decoder.Feed("one\ntwo\x1DV\x00"s);
    ASSERT_TRUE(first.back().sheet);
    EXPECT_EQ(first.back().sheet->Text(), "one\ntwo\n");
    EXPECT_TRUE(decoder.Uncut().empty());
    const std::vector<Event> second = decoder.Feed("\x1DV\x01"s);
    ASSERT_TRUE(second.back().sheet);
    EXPECT_EQ(second.back().sheet->Text(), "");
    EXPECT_EQ(second.back().sheet->Length(), 0);
}

TEST(DecoderTest, SelfTestPrintsItsPageAfterThePaperBeforeItAndCuts)
{
    Decoder decoder;
    decoder.Feed("before\n\x1B!\x08");
    const std::vector<Event> events = decoder.Feed("\x1Ft");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].sheet);
    const std::string text = events[0].sheet->Text();
    EXPECT_EQ(text.rfind("before\nAUTO TESTE\n", 0), 0u) << text;
    EXPECT_NE(text.find("Impressora virtual RQ-4700\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ÀÁÂÃÇÉÊÍÓÔÕÚ àáâãçéêíóôõú\n"), std::string::npos) << text;
    EXPECT_NE(text.find("*** FIM DO AUTO TESTE ***\n"), std::string::npos) << text;
    EXPECT_TRUE(decoder.Uncut().empty());
    // The mode chosen before the self-test is still in force.
    const std::vector<Event> after = decoder.Feed("z\n\x1DV\x00"s);
    ASSERT_TRUE(after.back().sheet);
    EXPECT_TRUE(after.back().sheet->lines.at(0).runs.at(0).mode.emphasised);
}

TEST(DecoderTest, SelfTestPageStaysWithinTheColumns)
{
    const std::vector<Event> events = DecodeAll("\x1Ft");
    ASSERT_TRUE(events.at(0).sheet);
    for (const rq::sim::PaperLine& line : events[0].sheet->lines) {
        int width = 0;
        for (const rq::sim::Run& run : line.runs)
            width += static_cast<int>(run.text.size()) * run.mode.CharWidth();
        EXPECT_LE(width, rq::sim::PrintWidth);
    }
}

TEST(DecoderTest, TextWaitsForTheByteAfterIt)
{
    Decoder decoder;
    EXPECT_TRUE(decoder.Feed("Torvi").empty());
    EXPECT_EQ(LogLines(decoder.Feed("\r")),
              (std::vector<std::string>{"[54 6F 72 76 69] texto \"Torvi\"", "[0D] CR: retorno do carro"}));
    EXPECT_TRUE(decoder.Finish().empty());
}

// The receipt followed by each of the tool's commands, as one stream.
std::string Everything()
{
    std::string bytes = Receipt();
    for (const rq::test::ToolCommand& command : rq::test::toolCommands)
        bytes += FromHex(command.Hex());
    return bytes;
}

struct Decoded {
    std::vector<std::string> log;
    std::vector<std::string> sheets;
};

Decoded DecodeInReads(const std::string& bytes, const std::vector<std::size_t>& cuts)
{
    Decoder decoder;
    Decoded decoded;
    std::size_t from = 0;
    const auto take = [&decoded](const std::vector<Event>& events) {
        for (const Event& event : events) {
            decoded.log.push_back(rq::sim::LogLine(event));
            if (event.sheet)
                decoded.sheets.push_back(event.sheet->Text());
        }
    };
    for (const std::size_t cut : cuts) {
        take(decoder.Feed(std::string_view(bytes).substr(from, cut - from)));
        from = cut;
    }
    take(decoder.Feed(std::string_view(bytes).substr(from)));
    take(decoder.Finish());
    return decoded;
}

TEST(DecoderTest, SplitAnywhereIntoTwoReadsDecodesTheSame)
{
    const std::string bytes = Everything();
    const Decoded whole = DecodeInReads(bytes, {});
    ASSERT_EQ(whole.sheets.size(), 3u);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        const Decoded split = DecodeInReads(bytes, {cut});
        ASSERT_EQ(split.log, whole.log) << "split after byte " << cut;
        ASSERT_EQ(split.sheets, whole.sheets) << "split after byte " << cut;
    }
}

TEST(DecoderTest, OneByteAReadDecodesTheSame)
{
    const std::string bytes = Everything();
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
        cuts.push_back(cut);
    const Decoded whole = DecodeInReads(bytes, {});
    const Decoded split = DecodeInReads(bytes, cuts);
    EXPECT_EQ(split.log, whole.log);
    EXPECT_EQ(split.sheets, whole.sheets);
}

}  // namespace
