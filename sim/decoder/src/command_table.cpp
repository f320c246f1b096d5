#include "command_table.h"

namespace rq::sim {

namespace {

unsigned char Parameter(const Event& event, std::size_t index)
{
    return static_cast<unsigned char>(event.bytes[index]);
}

// The printer takes 0 and 1 as numbers and as the digits "0" and "1".
bool IsZeroOrOne(unsigned char n) { return n == 0 || n == '0' || n == 1 || n == '1'; }
bool IsZero(unsigned char n) { return n == 0 || n == '0'; }

std::string ModeText(const PrintMode& mode)
{
    std::string text;
    const auto add = [&text](bool on, const char* name) {
        if (on)
            text += text.empty() ? name : std::string(", ") + name;
    };
    add(mode.fontB, "fonte B");
    add(mode.emphasised, "negrito");
    add(mode.doubleHeight, "altura dupla");
    add(mode.doubleWidth, "largura dupla");
    add(mode.underline, "sublinhado");
    return text.empty() ? "normal" : text;
}

}  // namespace

// ESC is 1B, GS 1D, US 1F, RS 1E, BEL 07, LF 0A, CR 0D.
const CommandTable::Row CommandTable::rows[] = {
    // name, length, event, log, what follows in the log, what it does
    {"\x0A", 1, EventKind::LineEnd, "LF: imprime a linha", nullptr,
     [](Decoder& printer, Event&) {
         if (printer.line_.empty())
             return false;
         printer.PrintLine();
         return true;
     }},
    {"\x0A", 1, EventKind::Feed, "LF: avanço de papel", nullptr,
     [](Decoder& printer, Event&) {
         printer.FeedLine();
         return true;
     }},
    {"\x0D", 1, EventKind::CarriageReturn, "CR: retorno do carro", nullptr, nullptr},
    // The receipt sends one before the drawer pulse; the printer takes no
    // action on it, and the log says it is known, not a fault.
    {"\x1E", 1, EventKind::RecordSeparator, "RS: separador de registro, ignorado", nullptr, nullptr},
    {"\x1B!", 3, EventKind::PrintMode, "ESC !: modo ", [](const Event& event) { return ModeText(event.mode); },
     [](Decoder& printer, Event& event) {
         printer.mode_ = PrintMode::FromByte(Parameter(event, 2));
         event.mode = printer.mode_;
         return true;
     }},
    {"\x1B" "3", 3, EventKind::LineSpacing, "ESC 3: espaçamento entre linhas de ",
     [](const Event& event) { return std::to_string(event.lineSpacing) + " pontos"; },
     [](Decoder& printer, Event& event) {
         printer.lineSpacing_ = Parameter(event, 2);
         event.lineSpacing = printer.lineSpacing_;
         return true;
     }},
    {"\x1B@", 2, EventKind::Initialise, "ESC @: inicialização", nullptr,
     [](Decoder& printer, Event&) {
         // The line being filled is dropped, as the printer clears its buffer.
         printer.line_.clear();
         printer.lineWidth_ = 0;
         printer.mode_ = PrintMode();
         printer.lineSpacing_ = DefaultLineSpacing;
         return true;
     }},
    {"\x1B\x07", 2, EventKind::Beep, "ESC BEL: bipe", nullptr, nullptr},
    {"\x1Bp", 5, EventKind::DrawerPulse, "ESC p: gaveta, pino ",
     [](const Event& event) {
         return std::to_string(event.drawerPin) + ", " + std::to_string(event.onMs) + " ms ligado, " +
                std::to_string(event.offMs) + " ms desligado";
     },
     [](Decoder&, Event& event) {
         const unsigned char connector = Parameter(event, 2);
         if (!IsZeroOrOne(connector))
             return false;
         event.drawerPin = IsZero(connector) ? 2 : 5;
         event.onMs = Parameter(event, 3) * 2;
         event.offMs = Parameter(event, 4) * 2;
         return true;
     }},
    {"\x1DV", 3, EventKind::Cut, "GS V: guilhotina, corte ",
     [](const Event& event) { return std::string(event.cut == CutKind::Full ? "total" : "parcial"); },
     [](Decoder& printer, Event& event) {
         const unsigned char mode = Parameter(event, 2);
         if (!IsZeroOrOne(mode))
             return false;
         event.cut = IsZero(mode) ? CutKind::Full : CutKind::Partial;
         event.sheet = printer.CutPaper(event.cut);
         return true;
     }},
    {"\x1Ft", 2, EventKind::SelfTest, "US t: auto teste", nullptr,
     [](Decoder& printer, Event& event) {
         printer.PrintSelfTestPage();
         event.sheet = printer.CutPaper(CutKind::Full);
         return true;
     }},
};

std::size_t CommandTable::Length(std::string_view bytes)
{
    std::size_t nameLength = 1;
    for (const Row& row : rows) {
        if (row.name.size() > 1 && row.name[0] == bytes[0])
            nameLength = row.name.size();
    }
    if (bytes.size() < nameLength)
        return nameLength;
    for (const Row& row : rows) {
        if (row.name == bytes.substr(0, nameLength))
            return row.length;
    }
    return nameLength;
}

Event CommandTable::Perform(Decoder& printer, std::string bytes)
{
    Event event;
    event.bytes = std::move(bytes);
    for (const Row& row : rows) {
        if (event.bytes.size() != row.length || event.bytes.compare(0, row.name.size(), row.name) != 0)
            continue;
        if (!row.act || row.act(printer, event)) {
            event.kind = row.kind;
            break;
        }
    }
    return event;
}

std::string CommandTable::Describe(const Event& event)
{
    for (const Row& row : rows) {
        if (row.kind == event.kind)
            return row.log + (row.logDetails ? row.logDetails(event) : std::string());
    }
    return "desconhecido";
}

}  // namespace rq::sim
