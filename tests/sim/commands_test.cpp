// The decoder and the command set: every command takes its length, drawn or
// not; what the drawn ones do to the paper; the answers to status requests
// in each state; what waits while the printer does not print. The bytes are
// written out by hand from the command reference.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/decoder.h"
#include "tool_command_log.h"
#include "tool_commands.h"

namespace {

using namespace std::string_literals;
using rq::sim::Decoder;
using rq::sim::Event;
using rq::sim::EventKind;
using rq::sim::PaperLine;
using rq::sim::PrinterState;
using rq::sim::Sheet;
using rq::test::FromHex;
using rq::test::LogLines;

std::vector<Event> DecodeAll(Decoder& decoder, const std::string& bytes)
{
    std::vector<Event> events = decoder.Feed(bytes);
    for (Event& event : decoder.Finish())
        events.push_back(std::move(event));
    return events;
}

std::vector<Event> DecodeAll(const std::string& bytes)
{
    Decoder decoder;
    return DecodeAll(decoder, bytes);
}

// The paper of the last cut in the events.
std::shared_ptr<const Sheet> LastSheet(const std::vector<Event>& events)
{
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (event->sheet)
            return event->sheet;
    }
    return nullptr;
}

// The answers in the events, one after another, in hex.
std::string Answers(const std::vector<Event>& events)
{
    std::string answers;
    for (const Event& event : events)
        answers += event.answer;
    return rq::sim::Hex(answers);
}

struct Framing {
    std::string name;
    std::string bytes;  // in hex
    std::string log;    // its line
};

void PrintTo(const Framing& framing, std::ostream* out) { *out << framing.name; }

class KnownCommandTest : public ::testing::TestWithParam<Framing> {};

// Its parameters and payload are taken with it: the text after it alone
// reaches the paper.
TEST_P(KnownCommandTest, TakesItsLengthAndOnlyTheTextAfterItPrints)
{
    const std::vector<Event> events = DecodeAll(FromHex(GetParam().bytes + " 41 42 0A 1D 56 00"));
    EXPECT_EQ(LogLines(events), (std::vector<std::string>{GetParam().log, "[41 42] texto \"AB\"", "[0A] LF: imprime a linha",
                                                          "[1D 56 00] GS V: guilhotina, corte total"}));
    ASSERT_TRUE(LastSheet(events));
    EXPECT_EQ(LastSheet(events)->Text(), "AB\n");
    EXPECT_EQ(events[0].kind, EventKind::Known);
}

const std::string kanji = "1C 32 A1 A1" + [] {
    std::string zeros;
    for (int byte = 0; byte < 72; ++byte)
        zeros += " 00";
    return zeros;
}();

const std::vector<Framing> knownCommands = {
    {"EscFormFeed", "1B 0C", "[1B 0C] ESC FF: imprime a página do modo página, conhecido, não desenhado"},
    {"RightSpacing", "1B 20 05", "[1B 20 05] ESC SP: espaço à direita dos caracteres, conhecido, não desenhado"},
    {"AbsolutePosition", "1B 24 10 00", "[1B 24 10 00] ESC $: posição absoluta na linha, conhecido, não desenhado"},
    {"UserCharacterSet", "1B 25 01", "[1B 25 01] ESC %: caracteres definidos pelo usuário, conhecido, não desenhado"},
    {"DefineUserCharacters", "1B 26 03 41 42 02 AA BB CC DD EE FF 01 11 22 33",
     "[1B 26 03 41 42 02 AA BB CC DD EE FF 01 11 22 33] ESC &: define caracteres do usuário, conhecido, não desenhado"},
    {"Beeper", "1B 28 41 04 00 30 31 02 01",
     "[1B 28 41 04 00 30 31 02 01] ESC (: sinal sonoro ou ajuste do modelo, conhecido, não desenhado"},
    {"ReturnHome", "1B 3C", "[1B 3C] ESC <: cabeça à posição inicial, conhecido, não desenhado"},
    {"PeripheralDevice", "1B 3D 01", "[1B 3D 01] ESC =: escolhe o periférico, conhecido, não desenhado"},
    {"CancelUserCharacter", "1B 3F 41", "[1B 3F 41] ESC ?: apaga um caractere do usuário, conhecido, não desenhado"},
    {"BuzzerOfSomeModels", "1B 42 02 03", "[1B 42 02 03] ESC B: sinal sonoro de alguns modelos, conhecido, não desenhado"},
    {"ReverseFeed", "1B 4B 10", "[1B 4B 10] ESC K: imprime e recua o papel, conhecido, não desenhado"},
    {"PageMode", "1B 4C", "[1B 4C] ESC L: modo página, conhecido, não desenhado"},
    {"InternationalSet", "1B 52 0C", "[1B 52 0C] ESC R: conjunto internacional de caracteres, conhecido, não desenhado"},
    {"StandardMode", "1B 53", "[1B 53] ESC S: modo padrão, conhecido, não desenhado"},
    {"PageDirection", "1B 54 01", "[1B 54 01] ESC T: direção do modo página, conhecido, não desenhado"},
    {"Unidirectional", "1B 55 01", "[1B 55 01] ESC U: impressão num só sentido, conhecido, não desenhado"},
    {"Rotation", "1B 56 01", "[1B 56 01] ESC V: rotação de 90 graus, conhecido, não desenhado"},
    {"PageArea", "1B 57 00 00 00 00 00 02 00 01",
     "[1B 57 00 00 00 00 00 02 00 01] ESC W: área do modo página, conhecido, não desenhado"},
    {"RelativePosition", "1B 5C 10 00", "[1B 5C 10 00] ESC \\: posição relativa na linha, conhecido, não desenhado"},
    {"PaperSensors", "1B 63 33 0F", "[1B 63 33 0F] ESC c: sensores e botões do painel, conhecido, não desenhado"},
    {"ReverseFeedLines", "1B 65 02", "[1B 65 02] ESC e: imprime e recua linhas, conhecido, não desenhado"},
    {"PrintColour", "1B 72 01", "[1B 72 01] ESC r: cor de impressão, conhecido, não desenhado"},
    {"CodePage", "1B 74 03", "[1B 74 03] ESC t: tabela de caracteres, conhecido, não desenhado"},
    {"LabelFeed", "1D 0C", "[1D 0C] GS FF: avança ao início da etiqueta, conhecido, não desenhado"},
    {"PageVertical", "1D 24 00 01", "[1D 24 00 01] GS $: posição vertical do modo página, conhecido, não desenhado"},
    {"TestPrint", "1D 28 41 02 00 00 02",
     "[1D 28 41 02 00 00 02] GS (: função de ajuste, símbolo ou gráfico, conhecido, não desenhado"},
    {"Pdf417", "1D 28 6B 03 00 30 41 02",
     "[1D 28 6B 03 00 30 41 02] GS (: função de ajuste, símbolo ou gráfico, conhecido, não desenhado"},
    {"NvGraphicsKeys", "1D 28 4C 04 00 30 40 4B 43",
     "[1D 28 4C 04 00 30 40 4B 43] GS (: função de ajuste, símbolo ou gráfico, conhecido, não desenhado"},
    {"DownloadedImage", "1D 2A 01 01 00 01 02 03 04 05 06 07",
     "[1D 2A 01 01 00 01 02 03 04 05 06 07] GS *: define a imagem carregada, conhecido, não desenhado"},
    {"PrintDownloadedImage", "1D 2F 00", "[1D 2F 00] GS /: imprime a imagem carregada, conhecido, não desenhado"},
    {"Macro", "1D 3A", "[1D 3A] GS :: início ou fim de macro, conhecido, não desenhado"},
    {"LargeNvGraphics", "1D 38 4C 03 00 00 00 30 43 30",
     "[1D 38 4C 03 00 00 00 30 43 30] GS 8 L: imagem gráfica, conhecido, não desenhado"},
    {"CounterMode", "1D 43 30 05 00", "[1D 43 30 05 00] GS C: contador, conhecido, não desenhado"},
    {"CounterRange", "1D 43 31 01 00 09 00 01 01", "[1D 43 31 01 00 09 00 01 01] GS C: contador, conhecido, não desenhado"},
    {"CounterValue", "1D 43 32 05 00", "[1D 43 32 05 00] GS C: contador, conhecido, não desenhado"},
    {"CounterInText", "1D 43 3B 31 3B 39 3B 31 3B 31 3B 35 3B",
     "[1D 43 3B 31 3B 39 3B 31 3B 31 3B 35 3B] GS C: contador, conhecido, não desenhado"},
    {"HeadControl", "1D 45 01", "[1D 45 01] GS E: controle da cabeça, conhecido, não desenhado"},
    {"MotionUnits", "1D 50 B4 B4", "[1D 50 B4 B4] GS P: unidades de movimento, conhecido, não desenhado"},
    {"VariableImage", "1D 51 30 00 02 00 01 00 AA BB",
     "[1D 51 30 00 02 00 01 00 AA BB] GS Q 0: imagem de altura variável, conhecido, não desenhado"},
    {"LineStart", "1D 54 01", "[1D 54 01] GS T: posição no início da linha, conhecido, não desenhado"},
    {"PageRelativeVertical", "1D 5C 10 00",
     "[1D 5C 10 00] GS \\: posição vertical relativa do modo página, conhecido, não desenhado"},
    {"RunMacro", "1D 5E 01 00 00", "[1D 5E 01 00 00] GS ^: executa a macro, conhecido, não desenhado"},
    {"AutomaticStatus", "1D 61 FF", "[1D 61 FF] GS a: envio automático do estado, conhecido, não desenhado"},
    {"Smoothing", "1D 62 01", "[1D 62 01] GS b: suavização, conhecido, não desenhado"},
    {"PrintCounter", "1D 63", "[1D 63] GS c: imprime o contador, conhecido, não desenhado"},
    {"MaintenanceCounter", "1D 67 30 00 14 00", "[1D 67 30 00 14 00] GS g: contador de manutenção, conhecido, não desenhado"},
    {"AutomaticInkStatus", "1D 6A 01", "[1D 6A 01] GS j: envio automático do estado da tinta, conhecido, não desenhado"},
    {"Gs1Barcode", "1D 6B 4A 04 7B 41 31 32", "[1D 6B 4A 04 7B 41 31 32] GS k: código de barras GS1, conhecido, não desenhado"},
    {"OnlineRecoveryWait", "1D 7A 30 01 01",
     "[1D 7A 30 01 01] GS z: espera para voltar a ficar em linha, conhecido, não desenhado"},
    {"KanjiMode", "1C 21 04", "[1C 21 04] FS !: modo dos caracteres kanji, conhecido, não desenhado"},
    {"KanjiOn", "1C 26", "[1C 26] FS &: modo kanji, conhecido, não desenhado"},
    {"KanjiFunction", "1C 28 41 02 00 30 30", "[1C 28 41 02 00 30 30] FS (: função de kanji ou da memória, conhecido, não desenhado"},
    {"KanjiUnderline", "1C 2D 01", "[1C 2D 01] FS -: sublinhado kanji, conhecido, não desenhado"},
    {"KanjiOff", "1C 2E", "[1C 2E] FS .: fim do modo kanji, conhecido, não desenhado"},
    {"DefineKanji", kanji,
     "[1C 32 A1 A1 00 00 00 00 00 00 00 00 00 00 00 00 … (76 bytes)] FS 2: define um caractere kanji, conhecido, não desenhado"},
    {"CancelKanji", "1C 3F A1 A1", "[1C 3F A1 A1] FS ?: apaga um caractere kanji, conhecido, não desenhado"},
    {"KanjiCode", "1C 43 01", "[1C 43 01] FS C: código kanji, conhecido, não desenhado"},
    {"KanjiSpacing", "1C 53 01 02", "[1C 53 01 02] FS S: espaçamento kanji, conhecido, não desenhado"},
    {"QuadrupleKanji", "1C 57 01", "[1C 57 01] FS W: kanji de tamanho quádruplo, conhecido, não desenhado"},
    {"WriteUserMemory", "1C 67 31 00 00 00 00 00 02 00 41 42",
     "[1C 67 31 00 00 00 00 00 02 00 41 42] FS g: memória do usuário, conhecido, não desenhado"},
    {"ReadUserMemory", "1C 67 32 00 00 00 00 00 02 00",
     "[1C 67 32 00 00 00 00 00 02 00] FS g: memória do usuário, conhecido, não desenhado"},
    {"PrintNvImage", "1C 70 01 00", "[1C 70 01 00] FS p: imprime imagem da memória permanente, conhecido, não desenhado"},
    {"DefineNvImages", "1C 71 02 01 00 01 00 01 02 03 04 05 06 07 08 01 00 01 00 11 12 13 14 15 16 17 18",
     "[1C 71 02 01 00 01 00 01 02 03 04 05 06 07 08 01 00 01 00 11 12 13 14 15 16 17 18] "
     "FS q: define imagens da memória permanente, conhecido, não desenhado"},
    {"InkStatus", "10 04 07 01", "[10 04 07 01] DLE EOT: estado de tinta ou de outro sensor, conhecido, não desenhado"},
    {"PowerOff", "10 14 02 01 08", "[10 14 02 01 08] DLE DC4: pedido em tempo real, conhecido, não desenhado"},
    {"RealTimeBuzzer", "10 14 03 01 01 01 01 01", "[10 14 03 01 01 01 01 01] DLE DC4: pedido em tempo real, conhecido, não desenhado"},
    {"RealTimeStatusOfAKind", "10 14 07 01", "[10 14 07 01] DLE DC4: pedido em tempo real, conhecido, não desenhado"},
    {"ClearBuffers", "10 14 08 01 03 14 01 06 02 08",
     "[10 14 08 01 03 14 01 06 02 08] DLE DC4: pedido em tempo real, conhecido, não desenhado"},
};

INSTANTIATE_TEST_SUITE_P(Commands, KnownCommandTest, ::testing::ValuesIn(knownCommands),
                         [](const ::testing::TestParamInfo<Framing>& framing) { return framing.param.name; });

// The same stream, a byte a read: framing never depends on how it arrives.
TEST(FramingTest, KnownCommandsSplitIntoOneByteReadsGiveTheSameEvents)
{
    std::string bytes;
    for (const Framing& framing : knownCommands)
        bytes += FromHex(framing.bytes) + "x";
    const std::vector<std::string> whole = LogLines(DecodeAll(bytes));
    Decoder decoder;
    std::vector<Event> events;
    for (const char byte : bytes) {
        for (Event& event : decoder.Feed(std::string(1, byte)))
            events.push_back(std::move(event));
    }
    for (Event& event : decoder.Finish())
        events.push_back(std::move(event));
    EXPECT_EQ(LogLines(events), whole);
    ASSERT_EQ(whole.size(), 2 * knownCommands.size());
}

// Payloads beyond what is kept are framed all the same, and said to be
// too big; a long one is logged by its first bytes and its length.
TEST(FramingTest, LargePayloadIsFramedAndNamedByItsLength)
{
    const std::string graphic = FromHex("1D 38 4C 00 00 20 00") + std::string(0x200000, '\x55');
    const std::vector<std::string> log = LogLines(DecodeAll(graphic + "AB"));
    EXPECT_EQ(log, (std::vector<std::string>{
        "[1D 38 4C 00 00 20 00 55 55 55 55 55 55 55 55 55 … (2097159 bytes)] GS 8 L: 2097159 bytes, grandes demais para desenhar",
        "[41 42] texto \"AB\""}));
}

struct Setting {
    std::string name;
    std::string bytes;
    std::vector<std::string> log;
};

void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

class SettingTest : public ::testing::TestWithParam<Setting> {};

TEST_P(SettingTest, SaysWhatItSets) { EXPECT_EQ(LogLines(DecodeAll(FromHex(GetParam().bytes))), GetParam().log); }

INSTANTIATE_TEST_SUITE_P(Commands, SettingTest, ::testing::Values(
    Setting{"EmphasisOn", "1B 45 01", {"[1B 45 01] ESC E: negrito ligado"}},
    Setting{"EmphasisOff", "1B 45 00", {"[1B 45 00] ESC E: negrito desligado"}},
    Setting{"DoubleStrike", "1B 47 01", {"[1B 47 01] ESC G: dupla passada ligado"}},
    Setting{"UnderlineOneDot", "1B 2D 01", {"[1B 2D 01] ESC -: sublinhado de 1 ponto"}},
    Setting{"UnderlineTwoDotsAsDigit", "1B 2D 32", {"[1B 2D 32] ESC -: sublinhado de 2 pontos"}},
    Setting{"UnderlineOff", "1B 2D 00", {"[1B 2D 00] ESC -: sublinhado desligado"}},
    Setting{"UnderlineOutOfRange", "1B 2D 03", {"[1B 2D 03] desconhecido"}},
    Setting{"AlignCentreAsDigit", "1B 61 31", {"[1B 61 31] ESC a: alinhamento ao centro"}},
    Setting{"AlignRight", "1B 61 02", {"[1B 61 02] ESC a: alinhamento à direita"}},
    Setting{"AlignOutOfRange", "1B 61 03", {"[1B 61 03] desconhecido"}},
    Setting{"SizeDouble", "1D 21 11", {"[1D 21 11] GS !: tamanho dos caracteres, largura 2, altura 2"}},
    Setting{"SizeLargest", "1D 21 77", {"[1D 21 77] GS !: tamanho dos caracteres, largura 8, altura 8"}},
    Setting{"SizeOutOfRange", "1D 21 08", {"[1D 21 08] desconhecido"}},
    Setting{"Reverse", "1D 42 01", {"[1D 42 01] GS B: branco sobre preto ligado"}},
    Setting{"UpsideDown", "1B 7B 01", {"[1B 7B 01] ESC {: de cabeça para baixo ligado"}},
    Setting{"FontB", "1B 4D 01", {"[1B 4D 01] ESC M: fonte B"}},
    Setting{"DefaultSpacing", "1B 32", {"[1B 32] ESC 2: espaçamento entre linhas padrão, de 30 pontos"}},
    Setting{"BarcodeHeight", "1D 68 50", {"[1D 68 50] GS h: altura do código de barras de 80 pontos"}},
    Setting{"BarcodeModule", "1D 77 02", {"[1D 77 02] GS w: módulo do código de barras de 2 pontos"}},
    Setting{"BarcodeModuleOutOfRange", "1D 77 07", {"[1D 77 07] desconhecido"}},
    Setting{"BarcodeTextBelow", "1D 48 02", {"[1D 48 02] GS H: texto do código de barras abaixo"}},
    Setting{"BarcodeTextFont", "1D 66 01", {"[1D 66 01] GS f: fonte do texto do código de barras B"}},
    Setting{"LeftMargin", "1D 4C 20 00", {"[1D 4C 20 00] GS L: margem esquerda de 32 pontos"}},
    Setting{"AreaWidth", "1D 57 00 01", {"[1D 57 00 01] GS W: largura da área de impressão de 256 pontos"}},
    Setting{"TabStops", "1B 44 04 08 00", {"[1B 44 04 08 00] ESC D: paradas de tabulação nas colunas 4, 8"}},
    Setting{"TabStopsCleared", "1B 44 00", {"[1B 44 00] ESC D: paradas de tabulação apagadas"}},
    Setting{"RecoverWithoutError", "10 05 01", {"[10 05 01] DLE ENQ 1: nenhum erro a recuperar"}},
    Setting{"OlderFullCut", "1B 69", {"[1B 69] ESC i: guilhotina, corte total"}},
    Setting{"OlderPartialCut", "1B 6D", {"[1B 6D] ESC m: guilhotina, corte parcial"}},
    Setting{"FeedAndFullCut", "1D 56 41 10", {"[1D 56 41 10] GS V: guilhotina, avanço de 16 pontos e corte total"}},
    Setting{"FeedAndPartialCut", "1D 56 42 00", {"[1D 56 42 00] GS V: guilhotina, avanço de 0 pontos e corte parcial"}},
    Setting{"RealTimeDrawer", "10 14 01 00 05", {"[10 14 01 00 05] DLE DC4 1: gaveta em tempo real, pino 2, 500 ms"}},
    Setting{"FeedDots", "1B 4A 32", {"[1B 4A 32] ESC J: imprime e avança 50 pontos"}},
    Setting{"FeedLines", "1B 64 03", {"[1B 64 03] ESC d: imprime e avança 3 linha(s)"}},
    Setting{"Tab", "09", {"[09] HT: tabulação"}}),
    [](const ::testing::TestParamInfo<Setting>& setting) { return setting.param.name; });

const PaperLine& OnlyLine(const std::vector<Event>& events)
{
    static const PaperLine none;
    const auto sheet = LastSheet(events);
    return sheet && sheet->lines.size() == 1 ? sheet->lines[0] : none;
}

TEST(DrawingTest, ModesReachTheRuns)
{
    const std::vector<Event> events = DecodeAll(FromHex(
        "1B 45 01 41 1B 45 00 1B 47 01 42 1B 47 00 1B 2D 02 43 1B 2D 00 1D 42 01 44 1D 42 00 1D 21 21 45 0A 1D 56 00"));
    const PaperLine& line = OnlyLine(events);
    ASSERT_EQ(line.runs.size(), 5u);
    EXPECT_TRUE(line.runs[0].mode.emphasised);
    EXPECT_TRUE(line.runs[1].mode.doubleStrike);
    EXPECT_EQ(line.runs[2].mode.underline, 2);
    EXPECT_TRUE(line.runs[3].mode.reverse);
    EXPECT_EQ(line.runs[4].mode.width, 3);
    EXPECT_EQ(line.runs[4].mode.height, 2);
    EXPECT_EQ(line.runs[4].text, "E");
    // Four characters of 12 and one of 36; the line as high as its tallest.
    EXPECT_EQ(line.height, 48);
    EXPECT_EQ(line.advance, 48);
}

TEST(DrawingTest, AlignmentPlacesTheLineInThePrintWidth)
{
    const auto sheet = LastSheet(DecodeAll(FromHex(
        "1B 61 01 41 42 43 44 0A 1B 61 02 41 42 43 44 0A 1B 61 00 41 42 43 44 0A 1D 56 00")));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->lines.size(), 3u);
    EXPECT_EQ(sheet->lines[0].left, 232);  // (512 - 48) / 2
    EXPECT_EQ(sheet->lines[1].left, 464);
    EXPECT_EQ(sheet->lines[2].left, 0);
}

// A margin of 32 and an area of 256: 21 characters to a line, centred in it.
TEST(DrawingTest, MarginAndAreaWidthNarrowTheLine)
{
    const auto sheet = LastSheet(DecodeAll(FromHex("1D 4C 20 00 1D 57 00 01 1B 61 01") + std::string(22, 'w') +
                                           FromHex("0A 1D 56 00")));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Text(), std::string(21, 'w') + "\nw\n");
    EXPECT_EQ(sheet->lines[0].left, 32 + 2);
    EXPECT_EQ(sheet->lines[1].left, 32 + 122);
}

TEST(DrawingTest, UpsideDownTurnsTheLine)
{
    const auto sheet = LastSheet(DecodeAll(FromHex("1B 7B 01 41 0A 1B 7B 00 42 0A 1D 56 00")));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->lines.at(0).upsideDown);
    EXPECT_FALSE(sheet->lines.at(1).upsideDown);
}

TEST(DrawingTest, FeedsByLinesAndByDots)
{
    const auto sheet = LastSheet(DecodeAll(FromHex("41 1B 64 03 1B 4A 32 1B 4A 00 42 1B 4A 0A 1D 56 00")));
    ASSERT_TRUE(sheet);
    std::vector<int> advances;
    for (const PaperLine& line : sheet->lines)
        advances.push_back(line.advance);
    // The line of A and two more; 50 dots fed; none for ESC J 0 on an empty
    // line; B's line, taller than the 10 dots asked for.
    EXPECT_EQ(advances, (std::vector<int>{30, 30, 30, 50, 24}));
    EXPECT_EQ(sheet->Text(), "A\n\n\n\nB\n");
}

TEST(DrawingTest, TabsGoToTheNextStop)
{
    // Every 8 columns, until ESC D sets columns 4 and 6; past the last stop
    // a tab is ignored.
    const std::vector<Event> events = DecodeAll(FromHex("41 09 42 0A 1B 44 04 06 00 41 09 42 09 43 09 44 0A 1D 56 00"));
    const auto sheet = LastSheet(events);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Text(), "A       B\nA   B CD\n");
    EXPECT_EQ(LogLines(events)[10], "[09] HT: tabulação, sem parada adiante: ignorada");
}

const PaperLine* PictureLine(const Sheet& sheet, std::size_t index = 0)
{
    std::size_t seen = 0;
    for (const PaperLine& line : sheet.lines) {
        if (line.Pictures() && seen++ == index)
            return &line;
    }
    return nullptr;
}

// A row of dots as "#" and ".".
std::string Row(const rq::sim::Bitmap& image, int y)
{
    std::string row;
    for (int x = 0; x < image.width; ++x)
        row += image.At(x, y) ? '#' : '.';
    return row;
}

TEST(DrawingTest, RasterImageIsItsDots)
{
    const std::vector<Event> events = DecodeAll(FromHex("1D 76 30 00 01 00 02 00 F0 0F 1D 56 00"));
    EXPECT_EQ(LogLines(events)[0], "[1D 76 30 00 01 00 02 00 F0 0F] GS v 0: imagem de 8 x 2 pontos");
    const auto sheet = LastSheet(events);
    ASSERT_TRUE(sheet);
    const PaperLine* line = PictureLine(*sheet);
    ASSERT_TRUE(line);
    const rq::sim::Bitmap& image = line->runs.at(0).image;
    EXPECT_EQ(Row(image, 0), "####....");
    EXPECT_EQ(Row(image, 1), "....####");
    EXPECT_EQ(line->advance, 2);
    EXPECT_EQ(sheet->Text(), "[imagem de 8 x 2 pontos]\n");
}

TEST(DrawingTest, RasterImageDoubleWidthCentred)
{
    const auto sheet = LastSheet(DecodeAll(FromHex("1B 61 01 1D 76 30 31 01 00 01 00 C0 1D 56 00")));
    ASSERT_TRUE(sheet);
    const PaperLine* line = PictureLine(*sheet);
    ASSERT_TRUE(line);
    EXPECT_EQ(Row(line->runs.at(0).image, 0), "####............");
    EXPECT_EQ(line->left, (512 - 16) / 2);
}

// Rows go onto the paper in pieces, named once in the text.
TEST(DrawingTest, TallRasterImageIsStreamedInPieces)
{
    std::string image = FromHex("1D 76 30 00 01 00 64 00");
    for (int row = 0; row < 100; ++row)
        image += static_cast<char>(row);
    const auto sheet = LastSheet(DecodeAll(image + FromHex("1D 56 00")));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->lines.size(), 2u);
    EXPECT_EQ(sheet->lines[0].runs.at(0).image.height, 64);
    EXPECT_EQ(sheet->lines[1].runs.at(0).image.height, 36);
    EXPECT_EQ(Row(sheet->lines[1].runs[0].image, 35), ".##...##");  // 99 = 0110 0011
    EXPECT_EQ(sheet->Length(), 100);
    EXPECT_EQ(sheet->Text(), "[imagem de 8 x 100 pontos]\n");
}

TEST(DrawingTest, RasterImageWiderThanThePaperIsCut)
{
    const auto sheet = LastSheet(DecodeAll(FromHex("1D 76 30 00 50 00 01 00") + std::string(80, '\xFF') + FromHex("1D 56 00")));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->lines.at(0).runs.at(0).image.width, 512);
}

// 24-dot double density: each column three bytes, top to bottom.
TEST(DrawingTest, BitImageStandsOnTheLine)
{
    const std::vector<Event> events = DecodeAll(FromHex("41 1B 2A 21 02 00 80 00 01 FF FF FF 0A 1D 56 00"));
    EXPECT_EQ(LogLines(events)[1], "[1B 2A 21 02 00 80 00 01 FF FF FF] ESC *: imagem de bits de 2 x 24 pontos");
    const PaperLine& line = OnlyLine(events);
    ASSERT_EQ(line.runs.size(), 2u);
    const rq::sim::Bitmap& image = line.runs[1].image;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 24);
    std::string column;
    for (int y = 0; y < 24; ++y)
        column += image.At(0, y) ? '#' : '.';
    EXPECT_EQ(column, "#......................#");
    EXPECT_EQ(line.height, 24);
}

// 8-dot single density at 180 dots an inch: each dot 2 wide and 3 high.
TEST(DrawingTest, EightDotBitImageIsScaled)
{
    const std::vector<Event> events = DecodeAll(FromHex("1B 2A 00 01 00 80 0A 1D 56 00"));
    const PaperLine& line = OnlyLine(events);
    ASSERT_EQ(line.runs.size(), 1u);
    const rq::sim::Bitmap& image = line.runs[0].image;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 24);
    EXPECT_EQ(Row(image, 2), "##");
    EXPECT_EQ(Row(image, 3), "..");
}

TEST(DrawingTest, GraphicsAreStoredThenPrinted)
{
    const std::vector<Event> events = DecodeAll(FromHex(
        "1D 28 4C 0C 00 30 70 30 01 01 31 08 00 02 00 AA 55 1D 28 4C 02 00 30 32 1D 28 4C 02 00 30 32 1D 56 00"));
    const std::vector<std::string> log = LogLines(events);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "[1D 28 4C 0C 00 30 70 30 01 01 31 08 00 02 00 AA 55] GS ( L: imagem gráfica, guarda 8 x 2 pontos");
    EXPECT_EQ(log[1], "[1D 28 4C 02 00 30 32] GS ( L: imagem gráfica, imprime a guardada, de 8 x 2 pontos");
    EXPECT_EQ(log[2], "[1D 28 4C 02 00 30 32] GS ( L: imagem gráfica, imprime a guardada: não há nenhuma");
    const auto sheet = LastSheet(events);
    ASSERT_TRUE(sheet);
    const PaperLine* line = PictureLine(*sheet);
    ASSERT_TRUE(line);
    EXPECT_EQ(Row(line->runs.at(0).image, 0), "#.#.#.#.");
    EXPECT_EQ(Row(line->runs.at(0).image, 1), ".#.#.#.#");
}

// The bars at three dots a module and 162 high, the text below them
// centred on them; the text file names the code.
TEST(DrawingTest, BarcodeWithItsTextBelow)
{
    const std::vector<Event> events = DecodeAll(FromHex("1D 48 02 1D 6B 49 06 7B 42 52 51 34 37 1D 56 00"));
    EXPECT_EQ(LogLines(events)[1], "[1D 6B 49 06 7B 42 52 51 34 37] GS k: código de barras CODE128 \"RQ47\"");
    const auto sheet = LastSheet(events);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->lines.size(), 2u);
    const PaperLine& bars = sheet->lines[0];
    const PaperLine& text = sheet->lines[1];
    // Start, four characters, check character: 11 modules each, and 13 to stop.
    EXPECT_EQ(bars.runs.at(0).image.width, (6 * 11 + 13) * 3);
    EXPECT_EQ(bars.height, 162);
    EXPECT_EQ(text.runs.at(0).text, "RQ47");
    EXPECT_EQ(text.left, ((6 * 11 + 13) * 3 - 48) / 2);
    EXPECT_EQ(sheet->Text(), "[código de barras CODE128 RQ47]\nRQ47\n");
}

TEST(DrawingTest, BarcodesThatCannotBePrintedSayWhy)
{
    const std::vector<std::string> log = LogLines(DecodeAll(FromHex(
        "1D 6B 43 0C 35 39 30 31 32 33 34 31 32 33 34 41 1D 77 06 1D 6B 49 1E 7B 42") + std::string(28, 'W')));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "[1D 6B 43 0C 35 39 30 31 32 33 34 31 32 33 34 41] GS k: código de barras EAN-13 \"59012341234A\", "
                      "não impresso: dados fora do que o tipo aceita");
    EXPECT_NE(log[2].find("GS k: código de barras CODE128 \"" + std::string(28, 'W') +
                          "\", não impresso: mais largo que a área de impressão ("),
              std::string::npos)
        << log[2];
}

TEST(DrawingTest, QrCodeIsStoredThenPrinted)
{
    const std::vector<Event> events = DecodeAll(FromHex(
        "1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 31 1D 28 6B 08 00 31 50 30 52 51 34 37 30 1D 28 6B 03 00 31 51 30 "
        "1D 56 00"));
    EXPECT_EQ(LogLines(events), (std::vector<std::string>{
        "[1D 28 6B 03 00 31 43 04] GS ( k: QR code, módulo de 4 pontos",
        "[1D 28 6B 03 00 31 45 31] GS ( k: QR code, correção de erros M",
        "[1D 28 6B 08 00 31 50 30 52 51 34 37 30] GS ( k: QR code, guarda 5 bytes",
        "[1D 28 6B 03 00 31 51 30] GS ( k: QR code, imprime \"RQ470\"",
        "[1D 56 00] GS V: guilhotina, corte total"}));
    const auto sheet = LastSheet(events);
    ASSERT_TRUE(sheet);
    const PaperLine* line = PictureLine(*sheet);
    ASSERT_TRUE(line);
    // Version 1: 21 modules of 4 dots.
    EXPECT_EQ(line->runs.at(0).image.width, 84);
    EXPECT_EQ(line->height, 84);
    EXPECT_EQ(sheet->Text(), "[QR code RQ470]\n");
}

// Paper that is not cut comes out in parts of the length set; the cut
// gives the last part.
TEST(DrawingTest, LongPaperComesOutInParts)
{
    Decoder decoder;
    decoder.SetPartLength(100);
    const std::vector<Event> events = DecodeAll(decoder, std::string(10, '\n') + FromHex("1D 56 00"));
    std::vector<int> parts;
    std::vector<std::size_t> lines;
    for (const Event& event : events) {
        if (!event.sheet)
            continue;
        parts.push_back(event.sheet->part);
        lines.push_back(event.sheet->lines.size());
        EXPECT_EQ(event.sheet->continued, event.kind == EventKind::Part);
    }
    EXPECT_EQ(parts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lines, (std::vector<std::size_t>{4, 4, 2}));
    EXPECT_EQ(LogLines(events)[3], "→ papel sem corte com mais de 100 pontos: gravado em partes, esta é a 1ª");
    EXPECT_TRUE(decoder.Uncut().empty());
    // A sheet that was never long is no part.
    EXPECT_EQ(LastSheet(DecodeAll(decoder, "x\n" + FromHex("1D 56 00")))->part, 0);
}

struct StatusCase {
    std::string name;
    PrinterState state;
    std::string realTime;  // DLE EOT 1, 2, 3, 4
    std::string transmit;  // GS r 1, GS r 2: while the printer prints
};

void PrintTo(const StatusCase& status, std::ostream* out) { *out << status.name; }

PrinterState With(void (*set)(PrinterState&))
{
    PrinterState state;
    set(state);
    return state;
}

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

const std::string statusRequests = "10 04 01 10 04 02 10 04 03 10 04 04 1D 72 01 1D 72 02";

// GS r is done in its turn: not while the printer waits, then after.
TEST_P(StatusTest, AnswersEachRequestByTheStandardBits)
{
    Decoder decoder;
    decoder.SetState(GetParam().state);
    const std::vector<Event> events = decoder.Feed(FromHex(statusRequests));
    if (GetParam().state.Prints()) {
        EXPECT_EQ(Answers(events), GetParam().realTime + " " + GetParam().transmit);
        return;
    }
    EXPECT_EQ(Answers(events), GetParam().realTime);
    EXPECT_EQ(Answers(decoder.SetState(PrinterState())), "00 00");
}

INSTANTIATE_TEST_SUITE_P(States, StatusTest, ::testing::Values(
    StatusCase{"Normal", PrinterState(), "12 12 12 12", "00 00"},
    StatusCase{"CoverOpen", With([](PrinterState& s) { s.coverOpen = true; }), "1A 16 12 12", ""},
    StatusCase{"PaperNearEnd", With([](PrinterState& s) { s.paperNearEnd = true; }), "12 12 12 1E", "03 00"},
    StatusCase{"PaperOut", With([](PrinterState& s) { s.paperOut = true; }), "1A 32 12 7E", ""},
    StatusCase{"OffLine", With([](PrinterState& s) { s.offLine = true; }), "1A 12 12 12", ""},
    StatusCase{"DrawerOpen", With([](PrinterState& s) { s.drawerOpen = true; }), "16 12 12 12", "00 01"},
    StatusCase{"CutterError", With([](PrinterState& s) { s.cutterError = true; }), "1A 52 1A 12", ""},
    StatusCase{"PaperOutAndDrawerOpen", With([](PrinterState& s) { s.paperOut = s.drawerOpen = true; }), "1E 32 12 7E", ""}),
    [](const ::testing::TestParamInfo<StatusCase>& status) { return status.param.name; });

TEST(StatusTest, IdentityAnswers)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1D 49 01", "47"}, {"1D 49 31", "47"}, {"1D 49 02", "02"}, {"1D 49 03", "01"},
        {"1D 49 42", "5F 54 4F 52 56 49 00"},                // _TORVI
        {"1D 49 43", "5F 52 51 2D 34 37 30 30 00"},          // _RQ-4700
        {"1D 49 41", rq::sim::Hex("_" RQ_VERSION) + " 00"},  // the firmware: the program's version
        {"1B 75 00", "00"}, {"1B 76", "00"},
    };
    for (const auto& [request, answer] : cases)
        EXPECT_EQ(Answers(DecodeAll(FromHex(request))), answer) << request;
    EXPECT_EQ(LogLines(DecodeAll(FromHex("1D 49 43")))[0],
              "[1D 49 43] GS I: identificação, modelo, resposta 5F 52 51 2D 34 37 30 30 00");
    EXPECT_EQ(LogLines(DecodeAll(FromHex("10 04 02")))[0],
              "[10 04 02] DLE EOT 2: motivo de estar fora de linha, resposta 12");
}

// The drawer reads open for the time the pulse is on, by the decoder's clock.
TEST(StatusTest, DrawerReadsOpenWhileThePulseLasts)
{
    Decoder::Clock::time_point now{};
    Decoder decoder([&now] { return now; });
    decoder.Feed(FromHex("1B 70 00 96 FF"));  // 300 ms
    now += std::chrono::milliseconds(299);
    EXPECT_EQ(Answers(decoder.Feed(FromHex("10 04 01 1D 72 02"))), "16 01");
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(Answers(decoder.Feed(FromHex("10 04 01 1D 72 02"))), "12 00");
    decoder.Feed(FromHex("10 14 01 01 02"));  // 200 ms, in real time
    now += std::chrono::milliseconds(199);
    EXPECT_EQ(Answers(decoder.Feed(FromHex("10 04 01"))), "16");
}

TEST(WaitingTest, WhatArrivesOutOfPaperWaitsForPaper)
{
    Decoder decoder;
    decoder.SetState(With([](PrinterState& s) { s.paperOut = true; }));
    const std::vector<Event> held = decoder.Feed(FromHex("41 42 0A 10 04 04 43 44 0A"));
    EXPECT_EQ(LogLines(held), (std::vector<std::string>{
        "→ a impressora não imprime (sem papel): o que chega espera",
        "[10 04 04] DLE EOT 4: sensor do rolo de papel, resposta 7E"}));
    EXPECT_EQ(decoder.Held(), 9u);
    EXPECT_TRUE(decoder.Uncut().empty());
    const std::vector<Event> released = decoder.SetState(PrinterState());
    EXPECT_EQ(LogLines(released), (std::vector<std::string>{
        "→ a impressora volta a imprimir: 9 byte(s) esperavam", "[41 42] texto \"AB\"", "[0A] LF: imprime a linha",
        "[10 04 04] DLE EOT: feito ao chegar", "[43 44] texto \"CD\"", "[0A] LF: imprime a linha"}));
    EXPECT_EQ(Answers(released), "");
    EXPECT_EQ(decoder.Uncut().size(), 2u);
}

TEST(WaitingTest, RealTimeRequestSplitAcrossReadsIsAnsweredOnce)
{
    Decoder decoder;
    decoder.SetState(With([](PrinterState& s) { s.coverOpen = true; }));
    EXPECT_EQ(Answers(decoder.Feed(FromHex("10"))), "");
    EXPECT_EQ(Answers(decoder.Feed(FromHex("04"))), "");
    EXPECT_EQ(Answers(decoder.Feed(FromHex("02 10 04"))), "16");
    EXPECT_EQ(Answers(decoder.Feed(FromHex("01"))), "1A");
}

TEST(WaitingTest, RecoveringFromTheCutterErrorPrintsWhatWaited)
{
    Decoder decoder;
    decoder.SetState(With([](PrinterState& s) { s.cutterError = true; }));
    const std::vector<Event> events = decoder.Feed(FromHex("41 0A 10 05 01 42 0A"));
    EXPECT_EQ(LogLines(events), (std::vector<std::string>{
        "→ a impressora não imprime (erro na guilhotina): o que chega espera",
        "[10 05 01] DLE ENQ 1: recupera do erro e continua",
        "→ a impressora volta a imprimir: 7 byte(s) esperavam", "[41] texto \"A\"", "[0A] LF: imprime a linha",
        "[10 05 01] DLE ENQ: feito ao chegar", "[42] texto \"B\"", "[0A] LF: imprime a linha"}));
    EXPECT_FALSE(decoder.State().cutterError);
}

TEST(WaitingTest, RecoveringAndClearingDropsWhatHadArrived)
{
    Decoder decoder;
    decoder.SetState(With([](PrinterState& s) { s.cutterError = true; }));
    decoder.Feed(FromHex("41 0A 10 05 02"));
    const std::vector<Event> events = decoder.Feed(FromHex("42 0A 1D 56 00"));
    ASSERT_TRUE(LastSheet(events));
    EXPECT_EQ(LastSheet(events)->Text(), "B\n");
}

TEST(WaitingTest, FinishDropsWhatWaits)
{
    Decoder decoder;
    decoder.SetState(With([](PrinterState& s) { s.offLine = true; }));
    decoder.Feed("AB");
    EXPECT_EQ(LogLines(decoder.Finish()),
              std::vector<std::string>{"→ 2 byte(s) esperavam a impressora voltar a imprimir: descartados"});
}

}  // namespace
