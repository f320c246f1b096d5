#include "port_help/port_diagnosis.h"

#include "port/error_codes.h"

namespace rq {

namespace {

using Target = PortFacts::Target;

// Codes only Windows gives, as it numbers them.
constexpr int PipeBusy = 231;        // a named pipe with no free instance
constexpr int PipeClosing = 232;     // a pipe whose reader has gone
constexpr int CounterTimeout = 1121;  // the port's write time-out ran out

std::string Reaches(const std::string& device) { return "leva a " + device + " neste sistema"; }

std::string WhereItWent(const PortFacts& facts)
{
    if (facts.target == Target::StandardOutput)
        return "Campo vazio: a saída padrão do programa.";
    if (facts.target == Target::Network && facts.networkFault != NetworkNameFault::None)
        return "Nome de impressora na rede malformado: " + facts.typed + ".";
    if (facts.target == Target::Network)
        return "Impressora na rede " + facts.opened +
               (facts.peerAddress.empty() ? "" : ", no endereço " + facts.peerAddress) + ".";
    std::string line;
    if (facts.target == Target::Device && !facts.reaches.empty())
        line = facts.typed + " " + Reaches(facts.reaches);
    else if (facts.target == Target::Device)
        line = "Dispositivo " + facts.opened;
    else
        line = (facts.folder ? "Pasta " : "Arquivo ") + facts.opened;
    if (!facts.leadsTo.empty())
        line += ", que leva a " + facts.leadsTo;
    return line + ".";
}

std::string PresentLine(const std::vector<PresentPort>& present)
{
    if (present.empty())
        return "Nenhuma porta encontrada neste computador.";
    constexpr std::size_t shown = 8;
    std::string line = "Portas presentes: ";
    for (std::size_t i = 0; i < present.size() && i < shown; ++i)
        line += (i == 0 ? "" : ", ") + present[i].name;
    return line + (present.size() > shown ? ", …" : ".");
}

std::string HoldersList(const std::vector<PortHolder>& holders)
{
    std::string list;
    for (const PortHolder& holder : holders) {
        list += (list.empty() ? "" : ", ") + holder.program + " (processo " +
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
    if (!facts.access.group.empty()) {
        const std::string& group = facts.access.group;
        return "Sem permissão de escrita: entre no grupo " + group + " (sudo adduser $USER " + group +
               ") e abra a sessão de novo.";
    }
    if (!facts.exists && !facts.parentFolder.empty())
        return "Sem permissão de escrita na pasta " + facts.parentFolder + ".";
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

// What a printer on the network did, in a short line.
std::string PeerEventText(PeerEvent event)
{
    switch (event) {
    case PeerEvent::NameUnknown: return "O nome não é conhecido na rede.";
    case PeerEvent::NameServerSilent: return "O servidor de nomes não respondeu a tempo.";
    case PeerEvent::NameServerFailed: return "O servidor de nomes falhou ao procurar o nome.";
    case PeerEvent::Unreachable: return "Não há caminho na rede até esse endereço.";
    case PeerEvent::Refused: return "A conexão foi recusada: nada atende nessa porta.";
    case PeerEvent::NoAnswer: return "Ninguém respondeu à conexão a tempo.";
    case PeerEvent::StoppedTaking: return "A impressora parou de receber os dados.";
    case PeerEvent::Reset: return "A impressora encerrou a conexão de repente.";
    case PeerEvent::ClosedEarly: return "A impressora fechou a conexão antes de receber tudo.";
    case PeerEvent::DidNotClose: return "A impressora não confirmou a tempo que recebeu tudo.";
    case PeerEvent::None:
    case PeerEvent::Other: break;
    }
    return {};
}

std::string NotThere(int error, const PortFacts& facts)
{
    if (error == code::PathNotFound && !facts.tooLong.empty())
        return "O nome tem mais de " + facts.tooLong + ".";
    if (error == code::PathNotFound && facts.zeroByte)
        return "O nome tem um byte zero, que nenhum nome de porta ou arquivo tem.";
    std::string line;
    if (facts.landsInDevices && !facts.leadsTo.empty())
        line = facts.leadsTo + " não existe, e nada é criado em /dev, a pasta dos dispositivos: confira o nome, "
                               "ou digite um arquivo fora de /dev.";
    else if (!facts.brokenFolder.empty())
        line = facts.brokenIsFile ? facts.brokenFolder + " não é uma pasta."
                                  : "A pasta " + facts.brokenFolder + " não existe.";
    else if (facts.target == Target::Device)
        line = facts.exists ? "O dispositivo existe, mas não há porta por trás dele (hardware ausente)."
                            : "Não existe: confira o nome e se o adaptador está conectado.";
    else if (!facts.leadsTo.empty())
        line = "O link leva a um destino que não existe.";
    if (facts.target == Target::Device)
        line += (line.empty() ? "" : "\n") + PresentLine(facts.present);
    return line;
}

std::string LikelyCause(int error, const PortFacts& facts)
{
    if (facts.target == Target::Network && facts.networkFault != NetworkNameFault::None)
        return NetworkNameFaultText(facts.networkFault);
    if (facts.target == Target::Network)
        return PeerEventText(facts.peerEvent);
    const bool device = facts.target == Target::Device;
    switch (error) {
    case code::FileNotFound:
    case code::PathNotFound:
        return NotThere(error, facts);
    case code::AccessDenied:
        return AccessDenied(facts);
    case code::SharingViolation:
        return facts.holders.empty()
                   ? "Outro programa escreve neste arquivo: feche-o e tente de novo."
                   : "Outro programa escreve neste arquivo: " + HoldersList(facts.holders) + "." +
                         CloseThem(facts.holders);
    case code::NotOpenForOutput:
        return facts.target == Target::StandardOutput
                   ? "O programa não tem saída padrão: digite o nome da porta."
                   : "Não é porta nem arquivo comum (um disco?): digite o nome da porta.";
    case code::PipeNotConnected:
        return "Ninguém lê esse pipe: inicie antes o programa que lê.";
    case code::BrokenPipe:
    case PipeClosing:
        return "O programa que lia o pipe terminou.";
    case PipeBusy:
        return "O pipe está ocupado com outro programa: tente de novo quando ele o liberar.";
    case code::InvalidName:
        return "O nome tem um caractere que o Windows não aceita (? * | \" < > ou um caractere de controle): "
               "digite-o sem ele.";
    case CounterTimeout:
        return "A porta não aceitou os dados a tempo: confira o cabo, se a impressora está ligada e com papel "
               "e o controle de fluxo da porta.";
    case code::IoDevice:
        return device ? "A porta acusou erro de entrada e saída: confira o cabo e se a impressora está "
                        "ligada."
                      : "Erro de entrada e saída no disco.";
    case code::DiskFull:
        return "Não há espaço no disco ou no dispositivo.";
    case code::WriteProtected:
        return "O sistema de arquivos só permite leitura.";
    case code::TooManyOpenFiles:
        return "Há arquivos abertos demais: feche outros programas.";
    case code::CantResolveFilename:
        return "O caminho tem um ciclo de links simbólicos.";
    default:
        return {};
    }
}

}  // namespace

std::string DiagnosisText(int code, const PortFacts& facts)
{
    const std::string cause = LikelyCause(code, facts);
    return WhereItWent(facts) + (cause.empty() ? "" : "\n" + cause);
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
    facts.exists = failure.said.noHardware;
    if (failure.said.claim.kind == PortClaim::Kind::LockFile) {
        facts.lockFile = failure.said.claim.lockFile;
        facts.lockHolder.process = failure.said.claim.process;
    }
    AddSystemFacts(failure, lookup, facts);
    return facts;
}

std::string PortNameHint(const PortAddress& address)
{
    if (address.kind == PortAddress::Kind::StandardOutput)
        return "Campo vazio: a saída padrão do programa";
    return address.typed + (address.Mapped() ? "\n" + Reaches(address.system) : "");
}

}  // namespace rq
