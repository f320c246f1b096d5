#include "listing.h"

#include <cstdio>
#include <string>

#include "console.h"

namespace rq::cli {

namespace {

// Text from the system's device data, which a device can fill as it likes,
// on one line of one field.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string Fields(const PresentPort& port)
{
    return Shown(port.name) + "\t" + Shown(port.description) + "\t" +
           (port.access.writable ? "escrita" : "sem-escrita") + "\t" + Shown(port.access.group) + "\n";
}

}  // namespace

int ListPorts(bool raw, const PortSearch& search)
{
    std::vector<PresentPort> ports;
    if (!search(ports)) {
        Write(Stream::Error, "rq4700-enviar: não foi possível procurar as portas: o sistema não respondeu à consulta "
                             "dos dispositivos (no Linux, confira se o pacote libudev1 está instalado)\n");
        return 1;
    }
    std::string text;
    for (const PresentPort& port : ports)
        text += raw ? Fields(port) : Shown(SuggestionLine(port)) + "\n";
    if (ports.empty() && !raw)
        Write(Stream::Error, "rq4700-enviar: nenhuma porta encontrada\n");
    Write(Stream::Output, text);
    return 0;
}

}  // namespace rq::cli
