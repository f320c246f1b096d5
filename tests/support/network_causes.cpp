#include "network_causes.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rq::test {

namespace {

// The error table's texts for the codes, as the box shows them.
const std::string refusedCause =
    "Ninguém atende nessa porta: algo responde nesse endereço, mas não aceita conexão nessa porta.";
const std::string refusedCheck =
    "Confira a porta (9100 na maioria das impressoras) e se a porta RAW está habilitada na configuração de rede "
    "da impressora, e se nenhum outro computador está com a única conexão dela.";
const std::string endedCause =
    "A impressora encerrou a conexão antes de receber todos os bytes: está ocupada, ou presa a outro computador.";
const std::string endedCheck =
    "Confira a impressora (papel, tampa, luz de erro) e se nenhum outro computador ou programa está imprimindo "
    "nela.";
const std::string noAnswerCheck =
    "Confira o endereço na página de autoteste da impressora, o cabo, se a impressora está ligada e se nenhum "
    "outro computador está com a única conexão dela.";
const std::string unknownCause = "O nome da impressora não foi encontrado.";
const std::string unknownCheck = "Confira a grafia, ou use o endereço da página de autoteste da impressora.";
const std::string noRouteCause =
    "Rede inalcançável: o computador não tem caminho até a rede da impressora (cabo desconectado, Wi-Fi "
    "desligado, endereço de outra rede).";
const std::string noRouteCheck =
    "Confira o cabo ou o Wi-Fi e compare o endereço da página de autoteste da impressora com o do computador: na "
    "maioria das redes de loja (máscara 255.255.255.0) os três primeiros números precisam ser iguais.";

std::string Printer(const std::string& peer) { return "Impressora na rede " + peer + "."; }

// Wine's server takes away a reset that comes while the close waits, and the
// program sees a normal end; which comes first, the reset or the close, is
// up to the systems there. Windows itself reports it.
bool UnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

}  // namespace

NetworkScene::NetworkScene(NetworkCause cause, bool shortenHere)
{
    if (shortenHere)
        limit_ = std::make_unique<ShortNetworkLimit>();
    const auto loopback = [this](unsigned port) {
        const std::string peer = "127.0.0.1:" + std::to_string(port);
        name_ = "tcp://" + peer;
        return Printer(peer);
    };
    switch (cause) {
    case NetworkCause::Refused:
        port_ = std::make_unique<LoopbackPort>(LoopbackPort::NotListening);
        code_ = 10061;
        detail_ = loopback(port_->Port()) + "\n" + refusedCause + "\n" + refusedCheck;
        break;
    case NetworkCause::Reset:
    case NetworkCause::ClosedEarly:
        code_ = 10054;
        if (UnderWine()) {
            notHere_ = "Wine may take away the printer's reset while the close waits, and the action ends well";
            break;
        }
        if (cause == NetworkCause::Reset)
            peer_ = std::make_unique<LoopbackPeer>([](PeerConnection& connection) { connection.Reset(); });
        else
            peer_ = std::make_unique<LoopbackPeer>([](PeerConnection& connection) { connection.Close(); });
        detail_ = loopback(peer_->Port()) + "\n" + endedCause + "\n" + endedCheck;
        break;
    case NetworkCause::NoAnswer:
        port_ = std::make_unique<LoopbackPort>(0);
        port_->FillQueue();
        code_ = 10060;
        detail_ = loopback(port_->Port()) + "\nNinguém respondeu à conexão em 5 segundos.\n" + noAnswerCheck;
        break;
    case NetworkCause::NameNotFound:
        name_ = "tcp://rq4700-impressora.invalid";
        code_ = 11001;
        detail_ = Printer("rq4700-impressora.invalid:9100") + "\n" + unknownCause + "\n" + unknownCheck;
        break;
    case NetworkCause::Unroutable:
        name_ = "224.0.0.1:9100";
        code_ = 10051;
        detail_ = Printer("224.0.0.1:9100") + "\n" + noRouteCause + "\n" + noRouteCheck;
        break;
    }
}

NetworkScene::~NetworkScene()
{
    if (peer_)
        peer_->Join();
}

std::string SilentServerDetail()
{
    return Printer("impressora-rq4700.example:9100") +
           "\nO servidor de nomes não respondeu em 5 segundos.\n"
           "Confira a rede, ou digite o endereço da impressora no lugar do nome.";
}

std::string IndentedLines(const std::string& detail)
{
    std::string lines;
    for (std::size_t start = 0; start <= detail.size();) {
        const std::size_t end = detail.find('\n', start);
        const std::size_t stop = end == std::string::npos ? detail.size() : end;
        lines += "  " + detail.substr(start, stop - start) + "\n";
        start = stop + 1;
    }
    return lines;
}

}  // namespace rq::test
