#include "port_help/port_diagnosis.h"

#include <optional>

#include "port/error_codes.h"
#include "port/print_queue.h"
#include "port_help/error_texts.h"
#include "port_help/shown_text.h"

namespace rq {

namespace {

using Target = PortFacts::Target;

std::string Corresponds(const std::string& device) { return "corresponde a " + ShownText(device) + " neste sistema"; }

// The queue as typed after "printer:", as a line shows it.
std::string QueueName(const PortFacts& facts) { return ShownText(facts.opened); }

std::string QueueWhere(const PortFacts& facts)
{
    if (facts.queueFault != QueueNameFault::None)
        return "Nome de fila de impressão malformado: " + ShownText(facts.typed) + ".";
    const std::string& service = facts.queue.service;
    return "Fila de impressão " + QueueName(facts) +
           (facts.cups ? ", do CUPS" + (service.empty() ? std::string() : " em " + ShownText(service))
                       : ", do Windows") +
           ".";
}

std::string WhereItWent(const PortFacts& facts)
{
    if (facts.target == Target::StandardOutput)
        return "Nome vazio: a saída padrão do programa.";
    if (facts.target == Target::PrintQueue)
        return QueueWhere(facts);
    if (facts.target == Target::Network && facts.networkFault != NetworkNameFault::None)
        return "Nome de impressora na rede malformado: " + ShownText(facts.typed) + ".";
    if (facts.target == Target::Network)
        return "Impressora na rede " + ShownText(facts.opened) +
               (facts.peerAddress.empty() ? "" : ", no endereço " + ShownText(facts.peerAddress)) + ".";
    std::string line;
    if (facts.target == Target::Device && !facts.reaches.empty())
        line = ShownText(facts.typed) + " " + Corresponds(facts.reaches);
    else if (facts.target == Target::Device)
        line = "Dispositivo " + ShownText(facts.opened);
    else
        line = (facts.folder ? "Pasta " : "Arquivo ") + ShownText(facts.opened);
    if (!facts.leadsTo.empty())
        line += ", que aponta para " + ShownText(facts.leadsTo);
    return line + ".";
}

// The first few names, or what to say when there are none.
std::string NamesLine(const std::vector<PresentPort>& present, const char* heading, const char* none)
{
    if (present.empty())
        return none;
    constexpr std::size_t shown = 8;
    std::string line = heading;
    for (std::size_t i = 0; i < present.size() && i < shown; ++i)
        line += (i == 0 ? "" : ", ") + ShownText(present[i].name);
    return line + (present.size() > shown ? ", …" : ".");
}

std::string PresentLine(const std::vector<PresentPort>& present)
{
    return NamesLine(present, "Portas encontradas: ", "Nenhuma porta encontrada neste computador.");
}

std::string HoldersList(const std::vector<PortHolder>& holders)
{
    std::string list;
    for (const PortHolder& holder : holders) {
        list += (list.empty() ? "" : ", ") + ShownText(holder.program) + " (processo " +
                std::to_string(holder.process) + ")";
    }
    return list;
}

std::string CloseThem(const std::vector<PortHolder>& holders)
{
    return holders.size() == 1 ? " Feche-o e tente de novo." : " Feche-os e tente de novo.";
}

std::string NoWriteAccess(const PortFacts& facts)
{
    if (!facts.terminalOwner.empty())
        return "Sem permissão de escrita: o pseudoterminal pertence ao usuário " + ShownText(facts.terminalOwner) +
               "; inicie o rq4700-sim com o seu usuário.";
    if (!facts.access.group.empty()) {
        const std::string group = ShownText(facts.access.group);
        return "Sem permissão de escrita: entre no grupo " + group + " (sudo adduser $USER " + group +
               "); depois saia e entre de novo na sessão.";
    }
    if (!facts.exists && !facts.parentFolder.empty())
        return "Sem permissão de escrita na pasta " + ShownText(facts.parentFolder) + ".";
    return "Sem permissão de escrita: peça acesso ao administrador do computador.";
}

std::string AccessDenied(const PortFacts& facts)
{
    if (facts.folder)
        return "É uma pasta: digite o nome de uma porta ou de um arquivo.";
    if (!facts.access.writable)
        return NoWriteAccess(facts);
    if (!facts.lockFile.empty())
        return "Em uso por outro programa: " + HoldersList({facts.lockHolder}) + ", pelo arquivo de bloqueio " +
               facts.lockFile + "." + CloseThem({facts.lockHolder});
    if (facts.holders.size() == 1)
        return "Em uso por outro programa: " + HoldersList(facts.holders) + "." + CloseThem(facts.holders);
    if (!facts.holders.empty())
        return "Em uso por outros programas: " + HoldersList(facts.holders) + "." + CloseThem(facts.holders);
    return facts.target == Target::Device
               ? "Talvez outro programa esteja usando a porta: feche-o e tente de novo."
               : "Talvez outro programa esteja usando o arquivo: feche-o e tente de novo.";
}

// Why a network name reaches nothing, and the form to type.
std::string NetworkNameFaultText(NetworkNameFault fault)
{
    switch (fault) {
    case NetworkNameFault::NoHost: return "Falta o nome ou o endereço da impressora: tcp://ENDEREÇO[:PORTA].";
    case NetworkNameFault::Space: return "O nome tem um espaço: digite-o sem espaços.";
    case NetworkNameFault::NoPort: return "Falta a porta depois do \":\": use 1 a 65535 (9100 na maioria).";
    case NetworkNameFault::PortZero: return "Porta 0: use 1 a 65535 (9100 na maioria).";
    case NetworkNameFault::PortOutOfRange: return "Porta acima de 65535: use 1 a 65535 (9100 na maioria).";
    case NetworkNameFault::PortNotANumber: return "A porta não é um número: use 1 a 65535 (9100 na maioria).";
    case NetworkNameFault::IncompleteIpv4:
        return "Endereço IPv4 incompleto: são quatro números de 0 a 255 separados por pontos (192.168.0.50).";
    case NetworkNameFault::InvalidIpv4:
        return "Endereço IPv4 inválido: são quatro números de 0 a 255 separados por pontos (192.168.0.50).";
    case NetworkNameFault::InvalidIpv6: return "Endereço IPv6 inválido entre os colchetes.";
    case NetworkNameFault::InvalidHostName:
        return "O nome da impressora só pode ter letras sem acento, números, hífens e pontos.";
    case NetworkNameFault::None: break;
    }
    return {};
}

// What the facts tell of a failure's cause, in place of the error table's
// cause; with what to do as well, unless the table's check is still to
// come.
struct Cause {
    std::string text;  // empty: nothing to say
    bool saysWhatToDo = true;
};

// Where the table's one cause for 10060 covers three steps, the step that
// failed: the connection, a send, or the close.
std::optional<Cause> NetworkCause(const PortFacts& facts)
{
    if (facts.networkFault != NetworkNameFault::None)
        return Cause{NetworkNameFaultText(facts.networkFault)};
    switch (facts.peerEvent) {
    case PeerEvent::NoAnswer: return Cause{"Ninguém respondeu à conexão em 5 segundos.", false};
    case PeerEvent::StoppedTaking:
        return Cause{"A impressora parou de receber os dados: nenhum byte aceito em 5 segundos.", false};
    case PeerEvent::DidNotClose:
        return Cause{"A impressora não confirmou em 5 segundos que recebeu tudo (não fechou a conexão).", false};
    default: return std::nullopt;
    }
}

std::optional<Cause> NotThere(int error, const PortFacts& facts)
{
    if (error == code::PathNotFound && !facts.tooLong.empty())
        return Cause{"O nome tem mais de " + facts.tooLong + "."};
    if (error == code::PathNotFound && facts.zeroByte)
        return Cause{"O nome tem um byte zero, que nenhum nome de porta ou arquivo tem."};
    std::string line;
    if (facts.landsInDevices && !facts.leadsTo.empty())
        line = ShownText(facts.leadsTo) +
               " não existe, e nada é criado em /dev, a pasta dos dispositivos: confira o nome, "
               "ou digite um arquivo fora de /dev.";
    else if (facts.brokenIsShare)
        line = "O compartilhamento " + ShownText(facts.brokenFolder) +
               " não foi encontrado: confira o nome do servidor e o da pasta compartilhada, e se este "
               "computador está na rede.";
    else if (!facts.brokenFolder.empty())
        line = facts.brokenIsFile ? ShownText(facts.brokenFolder) + " não é uma pasta."
                                  : "A pasta " + ShownText(facts.brokenFolder) + " não existe.";
    else if (error == code::NetworkPathNotFound || error == code::NetworkNameNotFound)
        return std::nullopt;
    else if (facts.target == Target::Device)
        line = facts.exists ? "O dispositivo existe, mas não há porta por trás dele (hardware ausente)."
                            : "Não existe: confira o nome e se o adaptador está conectado.";
    else if (!facts.leadsTo.empty())
        line = "O link aponta para um destino que não existe.";
    if (facts.target == Target::Device)
        line += (line.empty() ? "" : "\n") + PresentLine(facts.present);
    return Cause{line};
}

std::string QueueNameFaultText(QueueNameFault fault)
{
    switch (fault) {
    case QueueNameFault::Empty: return "Falta o nome da fila depois de \"printer:\": printer:NOME, como o sistema a chama.";
    case QueueNameFault::ControlCharacter:
        return "O nome da fila tem um caractere de controle (uma tabulação, uma quebra de linha): digite-o sem ele.";
    case QueueNameFault::None: break;
    }
    return {};
}

// CUPS not answering where it was asked, or its library missing; the
// spooler's refusal says no more than the table.
std::optional<Cause> NotRunning(const PortFacts& facts)
{
    if (!facts.cups)
        return std::nullopt;
    if (facts.queue.noLibrary)
        return Cause{"A biblioteca do CUPS (libcups.so.2) não está instalada: sudo apt install libcups2."};
    return Cause{"O CUPS não está em execução" +
                 (facts.queue.service.empty() ? std::string()
                                              : " (nada atende em " + ShownText(facts.queue.service) + ")") +
                 ": inicie-o com sudo systemctl start cups (sem systemd: sudo service cups start)."};
}

// What the facts add to the table for a queue: the queues present, and the
// command that frees this one, by its name.
std::optional<Cause> QueueCause(int error, const PortFacts& facts)
{
    const std::string name = QueueName(facts);
    switch (error) {
    case code::PathNotFound: {
        const std::string fault = QueueNameFaultText(facts.queueFault);
        return fault.empty() ? std::nullopt : std::optional<Cause>(Cause{fault});
    }
    case code::InvalidPrinterName:
        return Cause{"Não há fila com esse nome.\n" + NamesLine(facts.present, "Filas encontradas: ",
                                                                "Nenhuma fila de impressão neste computador."),
                     false};
    case code::InvalidPrinterState:
        if (!facts.cups)
            return std::nullopt;
        return Cause{"A fila está parada (cupsdisable): o trabalho só esperaria nela. Para liberá-la: cupsenable " +
                     name + "."};
    case code::PrinterDeleted:
        if (!facts.cups)
            return std::nullopt;
        return Cause{"A fila não aceita trabalhos (cupsreject). Para que volte a aceitar: cupsaccept " + name +
                     (facts.queue.state.stopped ? "; ela também está parada: cupsenable " + name : "") + "."};
    case code::SpoolerUnavailable: return NotRunning(facts);
    case code::AccessDenied:
        return Cause{facts.cups ? "O CUPS não deixa este usuário imprimir nessa fila: peça acesso ao administrador."
                                : "Sem permissão para imprimir nessa impressora: peça acesso ao administrador."};
    default: return std::nullopt;
    }
}

// What the queue's state message says beyond the state: the reason its
// administrator gave (cupsdisable -r), or its backend's words, but not the
// words CUPS puts there itself when given none.
bool SaysMore(const std::string& message) { return !message.empty() && message != "Paused" && message != "Rejecting Jobs"; }

// The printer's state as the service reports it, and the service's own
// words where the cause does not say the same, beneath the cause.
std::string QueueState(int error, const PortFacts& facts)
{
    std::string lines;
    const auto add = [&lines](const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
    const PrintQueueState& state = facts.queue.state;
    if (facts.queue.stateKnown && (state.offline || state.paperOut || state.paperJam || state.doorOpen || state.error)) {
        PrintQueueState printer = state;
        printer.stopped = false;
        printer.accepting = true;
        printer.printing = false;
        add("Estado da impressora: " + QueueStateWords(printer) + ".");
    }
    if (facts.queue.stateKnown && SaysMore(state.message))
        add("A fila diz: " + ShownText(state.message));
    const bool causeSaysIt = error == code::InvalidPrinterName || error == code::PrinterDeleted ||
                             error == code::InvalidPrinterState || error == code::SpoolerUnavailable;
    if (!facts.queue.message.empty() && !causeSaysIt)
        add((facts.cups ? "O CUPS respondeu: " : "O Windows respondeu: ") + ShownText(facts.queue.message));
    return lines;
}

std::optional<Cause> FactsCause(int error, const PortFacts& facts)
{
    if (facts.target == Target::PrintQueue)
        return QueueCause(error, facts);
    if (facts.target == Target::Network)
        return NetworkCause(facts);
    switch (error) {
    case code::FileNotFound:
    case code::PathNotFound:
    case code::NetworkPathNotFound:
    case code::NetworkNameNotFound:
        return NotThere(error, facts);
    case code::AccessDenied:
        return Cause{AccessDenied(facts)};
    case code::SharingViolation:
        return Cause{facts.holders.empty() ? "Outro programa escreve neste arquivo: feche-o e tente de novo."
                                           : "Outro programa escreve neste arquivo: " + HoldersList(facts.holders) +
                                                 "." + CloseThem(facts.holders)};
    case code::NotOpenForOutput:
        return Cause{facts.target == Target::StandardOutput
                         ? "O programa não tem saída padrão: digite o nome da porta."
                         : "Não é porta nem arquivo comum (um disco?): digite o nome da porta."};
    case code::IoDevice:
        if (facts.target == Target::File)
            return Cause{"Erro de entrada e saída no disco: confira o disco e o log do sistema."};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace

std::string DiagnosisText(int code, const PortFacts& facts)
{
    std::string text = WhereItWent(facts);
    const auto add = [&text](const std::string& line) {
        if (!line.empty())
            text += "\n" + line;
    };
    const std::optional<Cause> cause = FactsCause(code, facts);
    const ErrorTexts* table = ErrorTableTexts(code);
    if (cause)
        add(cause->text);
    else if (table)
        add(table->cause);
    if (facts.target == Target::PrintQueue)
        add(QueueState(code, facts));
    if (table && (!cause || !cause->saysWhatToDo))
        add(table->check);
    if (!facts.meantPort.empty())
        add("Para a porta, digite " + ShownText(facts.meantPort) + ".");
    return text;
}

PortFacts GatherPortFacts(const PortFailure& failure, const PortLookup& lookup)
{
    const PortAddress& address = failure.address;
    PortFacts facts;
    facts.typed = address.typed;
    facts.zeroByte = address.refusal == NameRefusal::ZeroByte;
    switch (address.kind) {
    case PortAddress::Kind::StandardOutput:
        facts.target = Target::StandardOutput;
        return facts;
    case PortAddress::Kind::Network:
        facts.target = Target::Network;
        facts.opened = address.peer.Text();
        facts.networkFault = address.networkFault;
        facts.peerEvent = failure.said.peer;
        // The address a name was tried at; an address is its own.
        if (failure.said.peerAddress != address.peer.host)
            facts.peerAddress = failure.said.peerAddress;
        return facts;
    case PortAddress::Kind::PrintQueue:
        facts.target = Target::PrintQueue;
        facts.opened = address.system;
        facts.queueFault = address.queueFault;
        facts.queue = failure.said.queue;
        if (failure.code == code::InvalidPrinterName && lookup) {
            for (PresentPort& port : lookup()) {
                if (ReadPortName(port.name).kind == PortAddress::Kind::PrintQueue)
                    facts.present.push_back(std::move(port));
            }
        }
        AddSystemFacts(failure, lookup, facts);
        return facts;
    case PortAddress::Kind::Device:
        facts.target = Target::Device;
        break;
    case PortAddress::Kind::File:
        facts.target = Target::File;
        break;
    }
    // A name cut at its zero byte is shown as far as the system would read it.
    facts.opened = facts.zeroByte ? address.typed.substr(0, address.typed.find('\0')) : address.path;
    facts.leadsTo = address.leadsTo;
    facts.landsInDevices = address.refusal == NameRefusal::LandsInDevices;
    if (address.Mapped())
        facts.reaches = address.system;
    facts.brokenFolder = failure.said.missingFolder;
    facts.brokenIsFile = failure.said.fileInTheWay;
    facts.brokenIsShare = failure.said.missingShare;
    facts.meantPort = address.meantPort;
    facts.exists = failure.said.noHardware;
    if (failure.said.claim.kind == PortClaim::Kind::LockFile) {
        facts.lockFile = failure.said.claim.lockFile;
        facts.lockHolder.process = failure.said.claim.process;
    }
    AddSystemFacts(failure, lookup, facts);
    return facts;
}

std::string PortNameHint(const PortAddress& address, const std::string& device)
{
    if (address.kind == PortAddress::Kind::StandardOutput)
        return "Campo vazio: a saída padrão do programa";
    // The tooltip follows each key typed: a printer of another computer
    // (\\SERVIDOR\caixa), whose name the network may take seconds to
    // answer for, is not asked.
    if (address.kind == PortAddress::Kind::PrintQueue && !address.Refused()) {
        PrintQueue queue;
        if (address.system.rfind("\\\\", 0) == 0 || FindPrintQueue(address.system, queue) != 0)
            return ShownText(address.typed) + "\nfila de impressão " + ShownText(address.system);
        return ShownText(address.typed) + "\nfila de impressão " + ShownText(queue.name) +
               (queue.printsTo.empty() ? "" : ", imprime em " + ShownText(queue.printsTo));
    }
    const std::string reaches = !device.empty() ? device : address.Mapped() ? address.system : std::string();
    return ShownText(address.typed) + (reaches.empty() ? "" : "\n" + Corresponds(reaches));
}

}  // namespace rq
