// The lines of the port field's list and the order of its names, the same
// in both windows and tested in both builds.

#include <algorithm>

#include <gtest/gtest.h>

#include "port_help/present_ports.h"

namespace rq {
namespace {

TEST(SuggestionLine, IsTheNameWhatIsKnownAndANoteWhenNotWritable)
{
    const struct {
        PresentPort port;
        const char* line;
    } cases[] = {
        {{"/dev/ttyUSB0", "FT232R USB UART (FTDI)", {}}, "/dev/ttyUSB0 - FT232R USB UART (FTDI)"},
        {{"COM7", "", {}}, "COM7"},
        {{"/dev/usb/lp0", "impressora USB (Torvi RQ-4700)", {false, "lp"}},
         "/dev/usb/lp0 - impressora USB (Torvi RQ-4700) - sem permissão de escrita (grupo lp)"},
        {{"COM1", "/dev/ttyS0, porta serial da placa-mãe", {false, ""}},
         "COM1 - /dev/ttyS0, porta serial da placa-mãe - sem permissão de escrita"},
        // What the system says of a device is text from outside: its controls show as escapes.
        {{"/dev/ttyUSB1", "FT232R\n\xE2\x80\xAE" "TRAU", {}}, "/dev/ttyUSB1 - FT232R\\x0A\\u202ETRAU"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestionLine(c.port), c.line);
}

TEST(PrintQueuePort, IsTheQueueItsDescriptionAndItsStateWithTheDefaultMarked)
{
    const auto queue = [](const char* name, const char* description, bool isDefault, auto change) {
        PrintQueue made{name, description, "socket://192.168.0.50:9100", isDefault, {}};
        change(made.state);
        return made;
    };
    const auto asIs = [](PrintQueueState&) {};
    const struct {
        PrintQueue queue;
        const char* line;
    } cases[] = {
        {queue("caixa", "Impressora do caixa", true, asIs), "printer:caixa - Impressora do caixa (pronta, padrão)"},
        {queue("Caixa 1", "", false, asIs), "printer:Caixa 1 - fila de impressão (pronta)"},
        {queue("caixa", "RQ-4700", false,
               [](PrintQueueState& s) {
                   s.stopped = true;
                   s.accepting = false;
               }),
         "printer:caixa - RQ-4700 (parada, não aceita trabalhos)"},
        {queue("caixa", "RQ-4700", true,
               [](PrintQueueState& s) {
                   s.printing = true;
                   s.paperOut = true;
               }),
         "printer:caixa - RQ-4700 (imprimindo, sem papel, padrão)"},
        {queue("caixa", "RQ-4700", false,
               [](PrintQueueState& s) {
                   s.offline = true;
                   s.paperJam = true;
                   s.doorOpen = true;
                   s.error = true;
               }),
         "printer:caixa - RQ-4700 (fora de linha, papel preso, tampa aberta, com erro)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestionLine(PrintQueuePort(c.queue)), c.line);
}

std::string Names(const std::vector<PresentPort>& ports)
{
    std::string names;
    for (const PresentPort& port : ports)
        names += (names.empty() ? "" : " ") + port.name;
    return names;
}

TEST(MatchingPorts, KeepsTheLinesThatHoldTheTextInAnyCase)
{
    const std::vector<PresentPort> ports = {
        {"/dev/ttyUSB0", "FT232R USB UART (FTDI)", {}},
        {"COM1", "/dev/ttyS0, porta serial da placa-mãe", {}},
        {"/dev/usb/lp0", "impressora USB (Torvi RQ-4700)", {false, "lp"}},
    };
    const struct {
        const char* typed;
        const char* names;
    } cases[] = {
        {"", "/dev/ttyUSB0 COM1 /dev/usb/lp0"},
        {"usb", "/dev/ttyUSB0 /dev/usb/lp0"},
        {"ftdi", "/dev/ttyUSB0"},
        {"com1", "COM1"},
        {"ttyS0", "COM1"},
        {"placa-mãe", "COM1"},
        {"GRUPO LP", "/dev/usb/lp0"},
        {"COM1x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(MatchingPorts(ports, c.typed)), c.names) << '"' << c.typed << '"';
}

TEST(NameOrder, ReadsNumbersByTheirValue)
{
    std::vector<std::string> names = {"COM10", "/dev/ttyUSB10", "COM2", "/dev/ttyUSB2",
                                      "/dev/ttyACM0", "/dev/ttyUSB02", "COM1", "/dev/ttyUSB"};
    std::sort(names.begin(), names.end(), NameOrder);
    const std::vector<std::string> ordered = {"/dev/ttyACM0", "/dev/ttyUSB", "/dev/ttyUSB02",
                                              "/dev/ttyUSB2", "/dev/ttyUSB10", "COM1", "COM2",
                                              "COM10"};
    EXPECT_EQ(names, ordered);
}

}  // namespace
}  // namespace rq
