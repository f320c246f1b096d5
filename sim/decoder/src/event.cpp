#include "sim/event.h"

namespace rq::sim {

namespace {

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

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string Describe(const Event& event)
{
    switch (event.kind) {
    case EventKind::Text:
        return "texto \"" + Utf8FromLatin1(event.bytes) + "\"";
    case EventKind::LineEnd:
        return "LF: imprime a linha";
    case EventKind::Feed:
        return "LF: avanço de papel";
    case EventKind::CarriageReturn:
        return "CR: retorno do carro";
    case EventKind::PrintMode:
        return "ESC !: modo " + ModeText(event.mode);
    case EventKind::LineSpacing:
        return "ESC 3: espaçamento entre linhas de " + std::to_string(event.lineSpacing) + " pontos";
    case EventKind::Initialise:
        return "ESC @: inicialização";
    case EventKind::Beep:
        return "ESC BEL: bipe";
    case EventKind::Cut:
        return event.cut == CutKind::Full ? "GS V: guilhotina, corte total"
                                          : "GS V: guilhotina, corte parcial";
    case EventKind::DrawerPulse:
        return "ESC p: gaveta, pino " + std::to_string(event.drawerPin) + ", " +
               std::to_string(event.onMs) + " ms ligado, " + std::to_string(event.offMs) +
               " ms desligado";
    case EventKind::SelfTest:
        return "US t: auto teste";
    case EventKind::Unknown:
        break;
    }
    return "desconhecido";
}

std::string LogLine(const Event& event) { return "[" + Hex(event.bytes) + "] " + Describe(event); }

}  // namespace rq::sim
