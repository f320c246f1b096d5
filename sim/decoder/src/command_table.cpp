#include "command_table.h"

#include <algorithm>
#include <array>

#include "symbols.h"

namespace rq::sim {

namespace {

unsigned char Byte(std::string_view bytes, std::size_t index) { return static_cast<unsigned char>(bytes[index]); }

// Of a Decoder::Command, which only the table's rows may name.
template <typename Command>
unsigned char Parameter(const Command& command, std::size_t index)
{
    return Byte(command.kept, index);
}

// Little-endian, as the counts of a command are sent.
std::uint64_t Number(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint64_t number = 0;
    for (std::size_t index = count; index-- > 0;)
        number = number << 8 | Byte(bytes, at + index);
    return number;
}

// The printer takes small numbers as they are and as their digits: 0 or
// "0", 1 or "1"; -1 for anything else.
int Choice(unsigned char n, int last)
{
    const int value = n >= '0' && n <= '9' ? n - '0' : n;
    return value <= last ? value : -1;
}

// The rows' framing: how long a command is, as its bytes arrive.
constexpr Step Header(std::uint64_t length) { return {Step::Header, length}; }
constexpr Step Payload(std::uint64_t length) { return {Step::Payload, length}; }

template <std::size_t length>
Step Fixed(std::string_view kept, std::size_t)
{
    return kept.size() < length ? Header(length) : Step{};
}

// A count of `size` bytes at `at` (pL pH, or p1 p2 p3 p4), then that many bytes.
template <std::size_t at, std::size_t size>
Step Counted(std::string_view kept, std::size_t segment)
{
    if (kept.size() < at + size)
        return Header(at + size);
    return segment == 0 ? Payload(Number(kept, at, size)) : Step{};
}

// GS 8 L: as GS ( L, with a count of four bytes.
Step LargeGraphics(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    return kept[2] == 'L' ? Counted<3, 4>(kept, segment) : Step{};
}

// ESC * m nL nH: n columns of one byte, or of three for 24-dot images.
Step BitImage(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 5)
        return Header(5);
    return segment == 0 ? Payload(Number(kept, 3, 2) * ((Byte(kept, 2) & 0x20) != 0 ? 3 : 1)) : Step{};
}

// GS v 0 m xL xH yL yH and GS Q 0 m xL xH yL yH: x times y bytes.
Step Raster(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    if (kept[2] != '0')
        return {};
    if (kept.size() < 8)
        return Header(8);
    return segment == 0 ? Payload(Number(kept, 4, 2) * Number(kept, 6, 2)) : Step{};
}

// GS * x y: x times y times 8 bytes.
Step DownloadedImage(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 4)
        return Header(4);
    return segment == 0 ? Payload(std::uint64_t{Byte(kept, 2)} * Byte(kept, 3) * 8) : Step{};
}

// GS k m d1 ... NUL for m up to 6, GS k m n d1 ... dn from 65 on.
Step BarcodeData(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    const unsigned char m = Byte(kept, 2);
    if (m <= 6)
        return segment == 0 ? Step{Step::UntilNul, 255} : Step{};
    if (m < 65)
        return {};
    return Counted<3, 1>(kept, segment);
}

// ESC D n1 ... nk NUL, at most 32 positions.
Step TabPositions(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 2)
        return Header(2);
    return segment == 0 ? Step{Step::UntilNul, 33} : Step{};
}

// ESC & y c1 c2, then for each character one byte x and y times x bytes.
Step UserCharacters(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 5)
        return Header(5);
    const int first = Byte(kept, 3);
    const int last = Byte(kept, 4);
    if (last < first || segment > static_cast<std::size_t>(last - first))
        return {};
    if (kept.size() < 6 + segment)
        return Header(6 + segment);
    return Payload(std::uint64_t{Byte(kept, 2)} * Byte(kept, 5 + segment));
}

// FS q n, then for each of the n images xL xH yL yH and x times y times 8 bytes.
Step NvImages(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    if (segment >= Byte(kept, 2))
        return {};
    const std::size_t at = 3 + 4 * segment;
    if (kept.size() < at + 4)
        return Header(at + 4);
    return Payload(Number(kept, at, 2) * Number(kept, at + 2, 2) * 8);
}

// FS g 1 m a1 a2 a3 a4 nL nH d1 ... dn writes, FS g 2 m a1 a2 a3 a4 nL nH reads.
Step UserMemory(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    const int function = Choice(Byte(kept, 2), 2);
    if (function == 1)
        return Counted<8, 2>(kept, segment);
    return function == 2 ? Fixed<10>(kept, segment) : Step{};
}

// GS C 0 n m, GS C 1 aL aH bL bH n r, GS C 2 nL nH, GS C ; sa ; sb ; sn ; sr ; sc ;
Step Counter(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    if (kept[2] == ';') {
        std::size_t semicolons = 0;
        for (const char c : kept)
            semicolons += c == ';';
        return semicolons < 6 && kept.size() < 40 ? Header(kept.size() + 1) : Step{};
    }
    switch (Choice(Byte(kept, 2), 2)) {
    case 0:
    case 2:
        return Fixed<5>(kept, segment);
    case 1:
        return Fixed<9>(kept, segment);
    default:
        return {};
    }
}

// DLE EOT n, with one byte more for n = 7 and 8.
Step RealTimeStatusRequest(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    return Byte(kept, 2) == 7 || Byte(kept, 2) == 8 ? Fixed<4>(kept, segment) : Step{};
}

// DLE DC4 fn ...: its length by its function.
Step RealTimeRequest(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    switch (Byte(kept, 2)) {
    case 1:
    case 2:
        return Fixed<5>(kept, segment);
    case 3:
        return Fixed<8>(kept, segment);
    case 7:
        return Fixed<4>(kept, segment);
    case 8:
        return Fixed<10>(kept, segment);
    default:
        return {};
    }
}

// GS V m, with the feed n for m = 65, 66, 97, 98, 103 and 104.
Step CutAndFeed(std::string_view kept, std::size_t segment)
{
    if (kept.size() < 3)
        return Header(3);
    switch (Byte(kept, 2)) {
    case 65:
    case 66:
    case 97:
    case 98:
    case 103:
    case 104:
        return Fixed<4>(kept, segment);
    default:
        return {};
    }
}

std::string ModeText(unsigned char n)
{
    std::string text;
    const auto add = [&text](bool on, const char* name) {
        if (on)
            text += text.empty() ? name : std::string(", ") + name;
    };
    add((n & 0x01) != 0, "fonte B");
    add((n & 0x08) != 0, "negrito");
    add((n & 0x10) != 0, "altura dupla");
    add((n & 0x20) != 0, "largura dupla");
    add((n & 0x80) != 0, "sublinhado");
    return text.empty() ? "normal" : text;
}

const char* OnOff(bool on) { return on ? "ligado" : "desligado"; }

std::string Answer(Event& event, std::string answer)
{
    event.answer = std::move(answer);
    return ", resposta " + Hex(event.answer);
}

std::string Quoted(const std::string& bytes) { return "\"" + Utf8FromLatin1(bytes) + "\""; }

// The payload of GS k without the NUL that ends it.
template <typename Command>
std::string BarcodeBytes(const Command& command)
{
    std::string data = command.payload;
    if (!data.empty() && data.back() == '\0')
        data.pop_back();
    return data;
}

// CODE128 data begins with the code set, "{A", "{B" or "{C"; in set C each
// byte is a pair of digits; "{{" is a brace. What the symbol holds is the
// characters, whatever sets encode them.
bool Code128Characters(const std::string& data, std::string& characters)
{
    char set = 0;
    for (std::size_t at = 0; at < data.size(); ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        if (byte == '{' && at + 1 < data.size()) {
            const char next = data[++at];
            if (next == 'A' || next == 'B' || next == 'C')
                set = next;
            else if (next == '{')
                characters += '{';
            else if (next != 'S' && (next < '1' || next > '4'))
                return false;
            continue;
        }
        if (set == 0)
            return false;
        if (set == 'C') {
            if (byte > 99)
                return false;
            characters += static_cast<char>('0' + byte / 10);
            characters += static_cast<char>('0' + byte % 10);
        } else {
            characters += static_cast<char>(byte);
        }
    }
    return !characters.empty();
}

struct BarcodeKind {
    const char* name;
    BarcodeType type;
    std::size_t shortest;
    std::size_t longest;
    bool digits;
};

// GS k m, m from 0 to 6 or 65 on; null for a type it does not draw.
const BarcodeKind* BarcodeKindOf(unsigned char m)
{
    static const BarcodeKind kinds[] = {
        {"UPC-A", BarcodeType::UpcA, 11, 12, true},   {"UPC-E", BarcodeType::UpcE, 6, 12, true},
        {"EAN-13", BarcodeType::Ean13, 12, 13, true}, {"EAN-8", BarcodeType::Ean8, 7, 8, true},
        {"CODE39", BarcodeType::Code39, 1, 255, false}, {"ITF", BarcodeType::Itf, 2, 254, true},
        {"CODABAR", BarcodeType::Codabar, 2, 255, false}, {"CODE93", BarcodeType::Code93, 1, 255, false},
        {"CODE128", BarcodeType::Code128, 2, 255, false},
    };
    const int index = m <= 6 ? m : m - 65;
    return index >= 0 && index < 9 ? &kinds[index] : nullptr;
}

}  // namespace

// ESC is 1B, GS 1D, FS 1C, DLE 10, US 1F, RS 1E, BEL 07, HT 09, LF 0A, FF 0C,
// CR 0D, CAN 18, EOT 04, ENQ 05, DC4 14. Rows of kind Known say
// "conhecido, não desenhado" after their text.
const CommandTable::Row CommandTable::rows[] = {
    // name, framing, event, log, what it does
    {"\x0A", Fixed<1>, EventKind::LineEnd, "LF: imprime a linha",
     [](Decoder& printer, Decoder::Command&, Event&) {
         if (printer.line_.empty())
             return false;
         printer.PrintLine();
         return true;
     }},
    {"\x0A", Fixed<1>, EventKind::Feed, "LF: avanço de papel",
     [](Decoder& printer, Decoder::Command&, Event&) {
         printer.FeedLine();
         return true;
     }},
    {"\x0D", Fixed<1>, EventKind::CarriageReturn, "CR: retorno do carro"},
    {"\x09", Fixed<1>, EventKind::Printed, "HT: tabulação",
     [](Decoder& printer, Decoder::Command&, Event& event) {
         if (!printer.Tab())
             event.what += ", sem parada adiante: ignorada";
         return true;
     }},
    {"\x0C", Fixed<1>, EventKind::Known, "FF: imprime a página do modo página"},
    {"\x18", Fixed<1>, EventKind::Known, "CAN: apaga a página do modo página"},
    // The receipt sends one before the drawer pulse; the printer takes no
    // action on it, and the log says it is known, not a fault.
    {"\x1E", Fixed<1>, EventKind::RecordSeparator, "RS: separador de registro, ignorado"},

    {"\x1B\x07", Fixed<2>, EventKind::Beep, "ESC BEL: bipe"},
    {"\x1B\x0C", Fixed<2>, EventKind::Known, "ESC FF: imprime a página do modo página"},
    {"\x1B ", Fixed<3>, EventKind::Known, "ESC SP: espaço à direita dos caracteres"},
    {"\x1B!", Fixed<3>, EventKind::PrintMode, "ESC !: modo ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const unsigned char n = Parameter(command, 2);
         printer.mode_ = printer.mode_.WithByte(n);
         event.mode = printer.mode_;
         event.what += ModeText(n);
         return true;
     }},
    {"\x1B$", Fixed<4>, EventKind::Known, "ESC $: posição absoluta na linha"},
    {"\x1B%", Fixed<3>, EventKind::Known, "ESC %: caracteres definidos pelo usuário"},
    {"\x1B&", UserCharacters, EventKind::Known, "ESC &: define caracteres do usuário"},
    {"\x1B(", Counted<3, 2>, EventKind::Known, "ESC (: sinal sonoro ou ajuste do modelo"},
    {"\x1B*", BitImage, EventKind::Printed, "ESC *: imagem de bits de ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const unsigned char m = Parameter(command, 2);
         if (m != 0 && m != 1 && m != 32 && m != 33)
             return false;
         const int columns = static_cast<int>(Number(command.kept, 3, 2));
         const int bytes = m >= 32 ? 3 : 1;
         Bitmap image(columns, 8 * bytes);
         for (int column = 0; column < columns; ++column) {
             for (int y = 0; y < image.height; ++y) {
                 if ((Byte(command.payload, static_cast<std::size_t>(column) * bytes + y / 8) & (0x80 >> (y % 8))) != 0)
                     image.Set(column, y);
             }
         }
         // At 180 dots an inch: single density doubles each column, and the
         // 8-dot images are 60 dots an inch high.
         image = image.Scaled(m == 0 || m == 32 ? 2 : 1, m < 32 ? 3 : 1);
         event.what += std::to_string(image.width) + " x " + std::to_string(image.height) + " pontos";
         printer.AddLinePicture(std::move(image));
         return true;
     }},
    {"\x1B-", Fixed<3>, EventKind::Setting, "ESC -: sublinhado ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int dots = Choice(Parameter(command, 2), 2);
         if (dots < 0)
             return false;
         printer.mode_.underline = dots;
         event.what += dots == 0 ? "desligado" : dots == 1 ? "de 1 ponto" : "de 2 pontos";
         return true;
     }},
    {"\x1B" "2", Fixed<2>, EventKind::LineSpacing, "ESC 2: espaçamento entre linhas padrão, de 30 pontos",
     [](Decoder& printer, Decoder::Command&, Event& event) {
         printer.lineSpacing_ = DefaultLineSpacing;
         event.lineSpacing = printer.lineSpacing_;
         return true;
     }},
    {"\x1B" "3", Fixed<3>, EventKind::LineSpacing, "ESC 3: espaçamento entre linhas de ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.lineSpacing_ = Parameter(command, 2);
         event.lineSpacing = printer.lineSpacing_;
         event.what += std::to_string(event.lineSpacing) + " pontos";
         return true;
     }},
    {"\x1B<", Fixed<2>, EventKind::Known, "ESC <: cabeça à posição inicial"},
    {"\x1B=", Fixed<3>, EventKind::Known, "ESC =: escolhe o periférico"},
    {"\x1B?", Fixed<3>, EventKind::Known, "ESC ?: apaga um caractere do usuário"},
    {"\x1B@", Fixed<2>, EventKind::Initialise, "ESC @: inicialização",
     [](Decoder& printer, Decoder::Command&, Event&) {
         printer.Initialise();
         return true;
     }},
    {"\x1B" "B", Fixed<4>, EventKind::Known, "ESC B: sinal sonoro de alguns modelos"},
    {"\x1B" "D", TabPositions, EventKind::Setting, "ESC D: paradas de tabulação ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const std::string columns = BarcodeBytes(command);
         printer.tabs_.clear();
         printer.tabsSet_ = true;
         std::string list;
         for (const char c : columns) {
             const int column = static_cast<unsigned char>(c);
             // The positions go left to right; the first that does not ends the list.
             if (!printer.tabs_.empty() && column * printer.mode_.CharWidth() <= printer.tabs_.back())
                 break;
             printer.tabs_.push_back(column * printer.mode_.CharWidth());
             list += (list.empty() ? "" : ", ") + std::to_string(column);
         }
         event.what += list.empty() ? "apagadas" : "nas colunas " + list;
         return true;
     }},
    {"\x1B" "E", Fixed<3>, EventKind::Setting, "ESC E: negrito ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.mode_.emphasised = (Parameter(command, 2) & 1) != 0;
         event.what += OnOff(printer.mode_.emphasised);
         return true;
     }},
    {"\x1B" "G", Fixed<3>, EventKind::Setting, "ESC G: dupla passada ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.mode_.doubleStrike = (Parameter(command, 2) & 1) != 0;
         event.what += OnOff(printer.mode_.doubleStrike);
         return true;
     }},
    {"\x1B" "J", Fixed<3>, EventKind::Printed, "ESC J: imprime e avança ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.FeedDots(Parameter(command, 2));
         event.what += std::to_string(Parameter(command, 2)) + " pontos";
         return true;
     }},
    {"\x1B" "K", Fixed<3>, EventKind::Known, "ESC K: imprime e recua o papel"},
    {"\x1B" "L", Fixed<2>, EventKind::Known, "ESC L: modo página"},
    {"\x1B" "M", Fixed<3>, EventKind::Setting, "ESC M: fonte ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int font = Choice(Parameter(command, 2), 1);
         if (font < 0)
             return false;
         printer.mode_.fontB = font == 1;
         event.what += font == 1 ? "B" : "A";
         return true;
     }},
    {"\x1B" "R", Fixed<3>, EventKind::Known, "ESC R: conjunto internacional de caracteres"},
    {"\x1B" "S", Fixed<2>, EventKind::Known, "ESC S: modo padrão"},
    {"\x1B" "T", Fixed<3>, EventKind::Known, "ESC T: direção do modo página"},
    {"\x1B" "U", Fixed<3>, EventKind::Known, "ESC U: impressão num só sentido"},
    {"\x1B" "V", Fixed<3>, EventKind::Known, "ESC V: rotação de 90 graus"},
    {"\x1B" "W", Fixed<10>, EventKind::Known, "ESC W: área do modo página"},
    {"\x1B\\", Fixed<4>, EventKind::Known, "ESC \\: posição relativa na linha"},
    {"\x1B" "a", Fixed<3>, EventKind::Setting, "ESC a: alinhamento ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int alignment = Choice(Parameter(command, 2), 2);
         if (alignment < 0)
             return false;
         printer.alignment_ = alignment;
         event.what += alignment == 0 ? "à esquerda" : alignment == 1 ? "ao centro" : "à direita";
         return true;
     }},
    {"\x1B" "c", Fixed<4>, EventKind::Known, "ESC c: sensores e botões do painel"},
    {"\x1B" "d", Fixed<3>, EventKind::Printed, "ESC d: imprime e avança ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.FeedLines(Parameter(command, 2));
         event.what += std::to_string(Parameter(command, 2)) + " linha(s)";
         return true;
     }},
    {"\x1B" "e", Fixed<3>, EventKind::Known, "ESC e: imprime e recua linhas"},
    {"\x1B" "i", Fixed<2>, EventKind::Cut, "ESC i: guilhotina, corte total",
     [](Decoder& printer, Decoder::Command&, Event& event) {
         event.cut = CutKind::Full;
         event.sheet = printer.CutPaper(event.cut);
         return true;
     }},
    {"\x1B" "m", Fixed<2>, EventKind::Cut, "ESC m: guilhotina, corte parcial",
     [](Decoder& printer, Decoder::Command&, Event& event) {
         event.cut = CutKind::Partial;
         event.sheet = printer.CutPaper(event.cut);
         return true;
     }},
    {"\x1Bp", Fixed<5>, EventKind::DrawerPulse, "ESC p: gaveta, pino ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int connector = Choice(Parameter(command, 2), 1);
         if (connector < 0)
             return false;
         event.drawerPin = connector == 0 ? 2 : 5;
         event.onMs = Parameter(command, 3) * 2;
         event.offMs = Parameter(command, 4) * 2;
         event.what += std::to_string(event.drawerPin) + ", " + std::to_string(event.onMs) + " ms ligado, " +
                       std::to_string(event.offMs) + " ms desligado";
         printer.PulseDrawer(event.onMs);
         return true;
     }},
    {"\x1B" "r", Fixed<3>, EventKind::Known, "ESC r: cor de impressão"},
    {"\x1B" "t", Fixed<3>, EventKind::Known, "ESC t: tabela de caracteres"},
    {"\x1B" "u", Fixed<3>, EventKind::Status, "ESC u: estado da gaveta",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         if (Choice(Parameter(command, 2), 0) != 0)
             return false;
         event.what += Answer(event, std::string(1, static_cast<char>(printer.Status(false, 2))));
         return true;
     }},
    {"\x1B" "v", Fixed<2>, EventKind::Status, "ESC v: estado do papel",
     [](Decoder& printer, Decoder::Command&, Event& event) {
         event.what += Answer(event, std::string(1, static_cast<char>(printer.Status(false, 1))));
         return true;
     }},
    {"\x1B{", Fixed<3>, EventKind::Setting, "ESC {: de cabeça para baixo ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.upsideDown_ = (Parameter(command, 2) & 1) != 0;
         event.what += OnOff(printer.upsideDown_);
         return true;
     }},

    {"\x1D\x0C", Fixed<2>, EventKind::Known, "GS FF: avança ao início da etiqueta"},
    {"\x1D!", Fixed<3>, EventKind::Setting, "GS !: tamanho dos caracteres, ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const unsigned char n = Parameter(command, 2);
         if ((n & 0x88) != 0)
             return false;
         printer.mode_.width = (n >> 4) + 1;
         printer.mode_.height = (n & 7) + 1;
         event.what += "largura " + std::to_string(printer.mode_.width) + ", altura " +
                       std::to_string(printer.mode_.height);
         return true;
     }},
    {"\x1D$", Fixed<4>, EventKind::Known, "GS $: posição vertical do modo página"},
    {"\x1D(", Counted<3, 2>, EventKind::Setting, "GS ( k: QR code, ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const std::string& p = command.payload;
         if (command.kept[2] != 'k' || p.size() < 2 || p[0] != '1')
             return false;
         switch (p[1]) {
         case 'A':
             event.what += "modelo";
             return true;
         case 'C':
             if (p.size() < 3 || Byte(p, 2) < 1 || Byte(p, 2) > 16)
                 return false;
             printer.barcodes_.qrModule = Byte(p, 2);
             event.what += "módulo de " + std::to_string(printer.barcodes_.qrModule) + " pontos";
             return true;
         case 'E':
             if (p.size() < 3 || Byte(p, 2) < '0' || Byte(p, 2) > '3')
                 return false;
             printer.barcodes_.qrLevel = p[2] - '0';
             event.what += std::string("correção de erros ") + "LMQH"[printer.barcodes_.qrLevel];
             return true;
         case 'P':
             if (p.size() < 3)
                 return false;
             printer.barcodes_.qrData = p.substr(3);
             event.what += "guarda " + std::to_string(printer.barcodes_.qrData.size()) + " bytes";
             return true;
         case 'Q': {
             event.kind = EventKind::Printed;
             const std::string problem = printer.PrintQrCode();
             event.what += "imprime " + Quoted(printer.barcodes_.qrData) +
                           (problem.empty() ? std::string() : ", não impresso: " + problem);
             return true;
         }
         default:
             return false;
         }
     }},
    {"\x1D(", Counted<3, 2>, EventKind::Printed, "GS ( L: imagem gráfica, ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         return command.kept[2] == 'L' && printer.Graphics(command.payload, event);
     }},
    {"\x1D(", Counted<3, 2>, EventKind::Known, "GS (: função de ajuste, símbolo ou gráfico"},
    {"\x1D*", DownloadedImage, EventKind::Known, "GS *: define a imagem carregada"},
    {"\x1D/", Fixed<3>, EventKind::Known, "GS /: imprime a imagem carregada"},
    {"\x1D:", Fixed<2>, EventKind::Known, "GS :: início ou fim de macro"},
    {"\x1D" "8", LargeGraphics, EventKind::Printed, "GS 8 L: imagem gráfica, ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         return command.kept[2] == 'L' && printer.Graphics(command.payload, event);
     }},
    {"\x1D" "8", LargeGraphics, EventKind::Known, "GS 8 L: imagem gráfica",
     [](Decoder&, Decoder::Command& command, Event&) { return command.kept[2] == 'L'; }},
    {"\x1D" "B", Fixed<3>, EventKind::Setting, "GS B: branco sobre preto ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.mode_.reverse = (Parameter(command, 2) & 1) != 0;
         event.what += OnOff(printer.mode_.reverse);
         return true;
     }},
    {"\x1D" "C", Counter, EventKind::Known, "GS C: contador"},
    {"\x1D" "E", Fixed<3>, EventKind::Known, "GS E: controle da cabeça"},
    {"\x1D" "H", Fixed<3>, EventKind::Setting, "GS H: texto do código de barras ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int position = Choice(Parameter(command, 2), 3);
         if (position < 0)
             return false;
         printer.barcodes_.textPosition = position;
         static const char* const where[] = {"sem texto", "acima", "abaixo", "acima e abaixo"};
         event.what += where[position];
         return true;
     }},
    {"\x1D" "I", Fixed<3>, EventKind::Status, "GS I: identificação, ",
     [](Decoder&, Decoder::Command& command, Event& event) {
         const unsigned char n = Parameter(command, 2);
         const int id = Choice(n, 3);
         // The model and type numbers have bits 4 and 7 off, as the set
         // asks; the type's bit 1 says there is a cutter.
         if (id == 1)
             event.what += "modelo" + Answer(event, "\x47");
         else if (id == 2)
             event.what += "tipo" + Answer(event, "\x02");
         else if (id == 3)
             event.what += "versão" + Answer(event, "\x01");
         else if (n == 65)
             event.what += "firmware" + Answer(event, std::string("_" RQ_VERSION) + '\0');
         else if (n == 66)
             event.what += "fabricante" + Answer(event, std::string("_TORVI") + '\0');
         else if (n == 67)
             event.what += "modelo" + Answer(event, std::string("_RQ-4700") + '\0');
         else if (n == 68)
             event.what += "número de série" + Answer(event, std::string("_SIM-0001") + '\0');
         else if (n == 69)
             event.what += "fontes" + Answer(event, std::string("_") + '\0');
         else
             return false;
         return true;
     }},
    {"\x1D" "L", Fixed<4>, EventKind::Setting, "GS L: margem esquerda de ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         printer.leftMargin_ = static_cast<int>(std::min<std::uint64_t>(Number(command.kept, 2, 2), PrintWidth - 1));
         event.what += std::to_string(printer.leftMargin_) + " pontos";
         return true;
     }},
    {"\x1D" "P", Fixed<4>, EventKind::Known, "GS P: unidades de movimento"},
    {"\x1D" "Q", Raster, EventKind::Known, "GS Q 0: imagem de altura variável"},
    {"\x1D" "T", Fixed<3>, EventKind::Known, "GS T: posição no início da linha"},
    {"\x1DV", CutAndFeed, EventKind::Cut, "GS V: guilhotina, ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const unsigned char m = Parameter(command, 2);
         if (command.kept.size() == 4) {
             // Fed by n dots, then cut.
             const int dots = Parameter(command, 3);
             event.cut = m % 2 == 1 ? CutKind::Full : CutKind::Partial;
             printer.FeedDots(dots);
             event.what += "avanço de " + std::to_string(dots) + " pontos e ";
         } else {
             const int mode = Choice(m, 1);
             if (mode < 0)
                 return false;
             event.cut = mode == 0 ? CutKind::Full : CutKind::Partial;
         }
         event.what += event.cut == CutKind::Full ? "corte total" : "corte parcial";
         event.sheet = printer.CutPaper(event.cut);
         return true;
     }},
    {"\x1D" "W", Fixed<4>, EventKind::Setting, "GS W: largura da área de impressão de ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const std::uint64_t width = Number(command.kept, 2, 2);
         if (width == 0)
             return false;
         printer.areaWidth_ = static_cast<int>(std::min<std::uint64_t>(width, PrintWidth));
         event.what += std::to_string(printer.areaWidth_) + " pontos";
         return true;
     }},
    {"\x1D\\", Fixed<4>, EventKind::Known, "GS \\: posição vertical relativa do modo página"},
    {"\x1D^", Fixed<5>, EventKind::Known, "GS ^: executa a macro"},
    {"\x1D" "a", Fixed<3>, EventKind::Known, "GS a: envio automático do estado"},
    {"\x1D" "b", Fixed<3>, EventKind::Known, "GS b: suavização"},
    {"\x1D" "c", Fixed<2>, EventKind::Known, "GS c: imprime o contador"},
    {"\x1D" "f", Fixed<3>, EventKind::Setting, "GS f: fonte do texto do código de barras ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int font = Choice(Parameter(command, 2), 1);
         if (font < 0)
             return false;
         printer.barcodes_.fontB = font == 1;
         event.what += font == 1 ? "B" : "A";
         return true;
     }},
    {"\x1D" "g", Fixed<6>, EventKind::Known, "GS g: contador de manutenção"},
    {"\x1D" "h", Fixed<3>, EventKind::Setting, "GS h: altura do código de barras de ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         if (Parameter(command, 2) == 0)
             return false;
         printer.barcodes_.height = Parameter(command, 2);
         event.what += std::to_string(printer.barcodes_.height) + " pontos";
         return true;
     }},
    {"\x1D" "j", Fixed<3>, EventKind::Known, "GS j: envio automático do estado da tinta"},
    {"\x1D" "k", BarcodeData, EventKind::Printed, "GS k: código de barras ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const unsigned char m = Parameter(command, 2);
         const BarcodeKind* kind = BarcodeKindOf(m);
         if (!kind) {
             if (m < 74 || m > 78)
                 return false;
             event.kind = EventKind::Known;
             event.what += "GS1";
             return true;
         }
         const std::string bytes = BarcodeBytes(command);
         std::string data = bytes;
         bool valid = bytes.size() >= kind->shortest && bytes.size() <= kind->longest &&
                      (!kind->digits || bytes.find_first_not_of("0123456789") == std::string::npos);
         if (valid && kind->type == BarcodeType::Code128) {
             data.clear();
             valid = Code128Characters(bytes, data);
         }
         event.what += std::string(kind->name) + " " + Quoted(data);
         const std::string problem = valid ? printer.PrintBarcode(Barcode(kind->type, data), kind->name, data)
                                           : "dados fora do que o tipo aceita";
         if (!problem.empty())
             event.what += ", não impresso: " + problem;
         return true;
     }},
    {"\x1D" "r", Fixed<3>, EventKind::Status, "GS r: estado ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int n = Choice(Parameter(command, 2), 2);
         if (n < 1)
             return false;
         event.what += std::string(n == 1 ? "do papel" : "da gaveta") +
                       Answer(event, std::string(1, static_cast<char>(printer.Status(false, n))));
         return true;
     }},
    {"\x1D" "v", Raster, EventKind::Printed, "GS v 0: imagem de ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         if (!printer.EndRaster(command))
             return false;
         event.what += std::to_string(Number(command.kept, 4, 2) * 8) + " x " +
                       std::to_string(Number(command.kept, 6, 2)) + " pontos";
         return true;
     },
     [](Decoder& printer, Decoder::Command& command, std::string_view bytes) { printer.RasterBytes(command, bytes); }},
    {"\x1D" "w", Fixed<3>, EventKind::Setting, "GS w: módulo do código de barras de ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int width = Parameter(command, 2);
         if (width < 1 || width > 6)
             return false;
         printer.barcodes_.moduleWidth = width;
         event.what += std::to_string(width) + " pontos";
         return true;
     }},
    {"\x1D" "z", Fixed<5>, EventKind::Known, "GS z: espera para voltar a ficar em linha"},

    {"\x1C!", Fixed<3>, EventKind::Known, "FS !: modo dos caracteres kanji"},
    {"\x1C&", Fixed<2>, EventKind::Known, "FS &: modo kanji"},
    {"\x1C(", Counted<3, 2>, EventKind::Known, "FS (: função de kanji ou da memória"},
    {"\x1C-", Fixed<3>, EventKind::Known, "FS -: sublinhado kanji"},
    {"\x1C.", Fixed<2>, EventKind::Known, "FS .: fim do modo kanji"},
    {"\x1C" "2", Fixed<76>, EventKind::Known, "FS 2: define um caractere kanji"},
    {"\x1C?", Fixed<4>, EventKind::Known, "FS ?: apaga um caractere kanji"},
    {"\x1C" "C", Fixed<3>, EventKind::Known, "FS C: código kanji"},
    {"\x1C" "S", Fixed<4>, EventKind::Known, "FS S: espaçamento kanji"},
    {"\x1C" "W", Fixed<3>, EventKind::Known, "FS W: kanji de tamanho quádruplo"},
    {"\x1C" "g", UserMemory, EventKind::Known, "FS g: memória do usuário"},
    {"\x1C" "p", Fixed<4>, EventKind::Known, "FS p: imprime imagem da memória permanente"},
    {"\x1C" "q", NvImages, EventKind::Known, "FS q: define imagens da memória permanente"},

    {"\x10\x04", RealTimeStatusRequest, EventKind::Status, "DLE EOT ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const unsigned char n = Parameter(command, 2);
         if (n < 1 || n > 4)
             return false;
         static const char* const what[] = {"estado da impressora", "motivo de estar fora de linha",
                                            "causa do erro", "sensor do rolo de papel"};
         event.what += std::to_string(n) + ": " + what[n - 1] +
                       Answer(event, std::string(1, static_cast<char>(printer.Status(true, n))));
         return true;
     },
     nullptr, true},
    {"\x10\x04", RealTimeStatusRequest, EventKind::Known, "DLE EOT: estado de tinta ou de outro sensor", nullptr,
     nullptr, true},
    {"\x10\x05", Fixed<3>, EventKind::Setting, "DLE ENQ ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         const int n = Choice(Parameter(command, 2), 2);
         if (n < 0)
             return false;
         event.what += std::to_string(n) + ": ";
         if (n == 0 || !printer.state_.cutterError) {
             event.what += "nenhum erro a recuperar";
             return true;
         }
         event.what += n == 1 ? "recupera do erro e continua" : "recupera do erro e apaga o que esperava";
         printer.RecoverFromError(n == 2);
         return true;
     },
     nullptr, true},
    {"\x10\x14", RealTimeRequest, EventKind::DrawerPulse, "DLE DC4 1: gaveta em tempo real, pino ",
     [](Decoder& printer, Decoder::Command& command, Event& event) {
         if (command.kept.size() != 5 || Parameter(command, 2) != 1)
             return false;
         const int connector = Choice(Parameter(command, 3), 1);
         const int tenths = Parameter(command, 4);
         if (connector < 0 || tenths < 1 || tenths > 8)
             return false;
         event.drawerPin = connector == 0 ? 2 : 5;
         event.onMs = event.offMs = tenths * 100;
         event.what += std::to_string(event.drawerPin) + ", " + std::to_string(event.onMs) + " ms";
         printer.PulseDrawer(event.onMs);
         return true;
     },
     nullptr, true},
    {"\x10\x14", RealTimeRequest, EventKind::Known, "DLE DC4: pedido em tempo real", nullptr, nullptr, true},

    {"\x1Ft", Fixed<2>, EventKind::SelfTest, "US t: auto teste",
     [](Decoder& printer, Decoder::Command&, Event& event) {
         printer.PrintSelfTestPage();
         event.sheet = printer.CutPaper(CutKind::Full);
         return true;
     }},
};

const std::size_t CommandTable::rowCount = sizeof rows / sizeof rows[0];

namespace {

// The rows by their names' first two bytes (the second 0 for a name of one).
struct Index {
    std::array<unsigned char, 256> nameLength{};
    std::vector<std::int16_t> first = std::vector<std::int16_t>(65536, -1);

    Index()
    {
        nameLength.fill(1);
        for (std::size_t row = CommandTable::rowCount; row-- > 0;) {
            const std::string_view name = CommandTable::rows[row].name;
            const auto lead = static_cast<unsigned char>(name[0]);
            nameLength[lead] = static_cast<unsigned char>(name.size());
            first[Key(name)] = static_cast<std::int16_t>(row);
        }
    }

    static std::size_t Key(std::string_view name)
    {
        return static_cast<std::size_t>(static_cast<unsigned char>(name[0])) << 8 |
               (name.size() > 1 ? static_cast<unsigned char>(name[1]) : 0);
    }
};

const Index& TheIndex()
{
    static const Index index;
    return index;
}

}  // namespace

std::size_t CommandTable::NameLength(unsigned char first) { return TheIndex().nameLength[first]; }

const CommandTable::Row* CommandTable::Find(std::string_view name)
{
    const std::int16_t row = TheIndex().first[Index::Key(name)];
    return row < 0 || rows[row].name != name ? nullptr : &rows[row];
}

Event CommandTable::Perform(Decoder& printer, Decoder::Command& command)
{
    Event event;
    if (command.length <= 32) {
        event.bytes = command.head;
    } else {
        event.bytes = command.head.substr(0, 16);
        event.length = command.length;
    }
    const Row* const end = rows + rowCount;
    for (auto* row = static_cast<const Row*>(command.row); row && row < end && row->name == command.kept.substr(0, row->name.size());
         ++row) {
        event.kind = row->kind;
        event.what = row->log;
        // The command's name, as the log begins with it.
        const std::string_view log = row->log;
        const std::string name(log.substr(0, std::min(log.find(':'), log.find_last_not_of(' ') + 1)));
        if (row->realTime && command.doneAtArrival) {
            event.what = name + ": feito ao chegar";
            return event;
        }
        if (command.oversized) {
            event.kind = EventKind::Known;
            event.what = name + ": " + std::to_string(command.length) + " bytes, grandes demais para desenhar";
            return event;
        }
        if (!row->act || row->act(printer, command, event)) {
            if (event.kind == EventKind::Known)
                event.what += ", conhecido, não desenhado";
            return event;
        }
        event.answer.clear();
    }
    event.kind = EventKind::Unknown;
    event.what = "desconhecido";
    return event;
}

}  // namespace rq::sim
