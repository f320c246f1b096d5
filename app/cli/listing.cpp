#include "listing.h"

#include <string>

#include "console.h"
#include "port_help/shown_text.h"

namespace rq::cli {

namespace {

std::string Fields(const PresentPort& port)
{
    return ShownText(port.name) + "\t" + ShownText(port.description) + "\t" +
           (port.access.writable ? "escrita" : "sem-escrita") + "\t" + ShownText(port.access.group) + "\n";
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
        text += raw ? Fields(port) : SuggestionLine(port) + "\n";
    if (ports.empty() && !raw)
        Write(Stream::Error, "rq4700-enviar: nenhuma porta encontrada\n");
    Write(Stream::Output, text);
    return 0;
}

}  // namespace rq::cli
