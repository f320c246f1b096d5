#include "status.h"

#include <cstdio>
#include <string>
#include <vector>

#include "port/in_out_error.h"
#include "port_help/shown_text.h"
#include "printer/port_action.h"
#include "printer/status.h"
#include "run.h"

namespace rq::cli {

namespace {

const char* const program = "rq4700-enviar: ";

std::string HexByte(unsigned char byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

std::string RequestText(int n) { return "10 04 0" + std::to_string(n); }

std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// The answers, as they say it.
class StateReading {
public:
    explicit StateReading(const StatusAnswers& status) : status_(status) {}

    // A request's answer that has the status bits; nullptr otherwise.
    const unsigned char* Answer(StatusRequest request) const
    {
        const std::optional<unsigned char>& answer = status_.answers[Index(request)];
        return answer && IsStatusAnswer(*answer) ? &*answer : nullptr;
    }

    bool AnyAnswer() const
    {
        for (int n = 1; n <= 4; ++n) {
            if (Answer(static_cast<StatusRequest>(n)))
                return true;
        }
        return false;
    }

    bool Complete() const
    {
        for (int n = 1; n <= 4; ++n) {
            if (!Answer(static_cast<StatusRequest>(n)))
                return false;
        }
        return true;
    }

    // What a request that gave no status got instead.
    std::string Missing(StatusRequest request) const
    {
        const int n = static_cast<int>(request);
        const std::optional<unsigned char>& answer = status_.answers[n - 1];
        if (answer)
            return "resposta inválida " + HexByte(*answer) + " (" + RequestText(n) + ")";
        return status_.asked >= n ? "sem resposta (" + RequestText(n) + ")" : "não perguntado";
    }

    // The bytes that came, in the order asked: "16 12 12 12".
    std::string Bytes() const
    {
        std::vector<std::string> bytes;
        for (const std::optional<unsigned char>& answer : status_.answers) {
            if (answer)
                bytes.push_back(HexByte(*answer));
        }
        return Joined(bytes, " ");
    }

    std::vector<std::string> RawLines() const
    {
        std::vector<std::string> lines;
        for (int n = 1; n <= 4; ++n) {
            const std::optional<unsigned char>& answer = status_.answers[n - 1];
            lines.push_back("pedido " + RequestText(n) + ": " +
                            (answer                ? "resposta " + HexByte(*answer)
                             : status_.asked >= n ? std::string("sem resposta")
                                                  : std::string("não perguntado")));
        }
        return lines;
    }

    std::vector<std::string> Lines() const
    {
        return {"impressora: " + Line(), "tampa: " + Cover(), "papel: " + Paper(), "gaveta: " + Drawer(),
                "erros: " + Errors()};
    }

    // What stops the printing, as far as the answers tell.
    std::vector<std::string> Stops() const
    {
        std::vector<std::string> stops;
        const unsigned char* cause = Answer(StatusRequest::OffLineCause);
        const unsigned char* paper = Answer(StatusRequest::PaperSensor);
        const unsigned char* errors = Answer(StatusRequest::ErrorCause);
        const unsigned char* printer = Answer(StatusRequest::Printer);
        if (cause && ReadOffLineCause(*cause).coverOpen)
            stops.push_back("tampa aberta");
        if ((paper && ReadPaperSensor(*paper).end) || (cause && ReadOffLineCause(*cause).stoppedForPaperEnd))
            stops.push_back("sem papel");
        if ((cause && ReadOffLineCause(*cause).error) || (errors && !ErrorNames(*errors).empty()))
            stops.push_back("com erro");
        if (stops.empty() && printer && ReadPrinterStatus(*printer).offLine)
            stops.push_back("fora de linha");
        return stops;
    }

private:
    static int Index(StatusRequest request) { return static_cast<int>(request) - 1; }

    static std::vector<std::string> ErrorNames(unsigned char byte)
    {
        const ErrorCause cause = ReadErrorCause(byte);
        std::vector<std::string> names;
        if (cause.cutter)
            names.push_back("na guilhotina");
        if (cause.unrecoverable)
            names.push_back("irrecuperável");
        if (cause.autoRecoverable)
            names.push_back("que se recupera sozinho (cabeça superaquecida, por exemplo)");
        return names;
    }

    std::string Line() const
    {
        const unsigned char* printer = Answer(StatusRequest::Printer);
        if (!printer)
            return Missing(StatusRequest::Printer);
        const PrinterStatus status = ReadPrinterStatus(*printer);
        std::string text = status.offLine ? "fora de linha" : "em linha";
        if (status.waitingForOnLine)
            text += ", esperando voltar à linha";
        if (status.feedButtonPressed)
            text += "; o botão de avanço está pressionado";
        const unsigned char* cause = Answer(StatusRequest::OffLineCause);
        if (cause && ReadOffLineCause(*cause).feedingByButton)
            text += "; o papel está sendo avançado pelo botão";
        return text;
    }

    std::string Cover() const
    {
        const unsigned char* cause = Answer(StatusRequest::OffLineCause);
        if (!cause)
            return Missing(StatusRequest::OffLineCause);
        return ReadOffLineCause(*cause).coverOpen ? "aberta" : "fechada";
    }

    std::string Paper() const
    {
        const unsigned char* paper = Answer(StatusRequest::PaperSensor);
        const unsigned char* cause = Answer(StatusRequest::OffLineCause);
        std::string text = !paper                           ? Missing(StatusRequest::PaperSensor)
                           : ReadPaperSensor(*paper).end     ? "acabou"
                           : ReadPaperSensor(*paper).nearEnd ? "perto do fim"
                                                             : "presente";
        if (cause && ReadOffLineCause(*cause).stoppedForPaperEnd)
            text += "; a impressão parou por falta de papel";
        return text;
    }

    // Which level means open depends on the drawer's switch.
    std::string Drawer() const
    {
        const unsigned char* printer = Answer(StatusRequest::Printer);
        if (!printer)
            return Missing(StatusRequest::Printer);
        return std::string("pino 3 em nível ") + (ReadPrinterStatus(*printer).drawerPinHigh ? "alto" : "baixo");
    }

    std::string Errors() const
    {
        const unsigned char* errors = Answer(StatusRequest::ErrorCause);
        const unsigned char* cause = Answer(StatusRequest::OffLineCause);
        const bool reported = cause && ReadOffLineCause(*cause).error;
        if (!errors)
            return Missing(StatusRequest::ErrorCause) + (reported ? "; a impressora diz que há um erro" : "");
        const std::vector<std::string> names = ErrorNames(*errors);
        if (!names.empty())
            return Joined(names, ", ");
        return reported ? "há um erro, de causa não informada" : "nenhum";
    }

    const StatusAnswers& status_;
};

const char* const whereItAnswers =
    " (o estado é perguntado a uma porta serial, a uma impressora USB ou a uma impressora na rede)";

// A file whose name looks like a port's is told the port it likely meant.
void Refuse(PortExchange::Refusal refusal, const PortAddress& address)
{
    switch (refusal) {
    case PortExchange::Refusal::None: return;
    case PortExchange::Refusal::File:
        if (!address.meantPort.empty())
            throw Exception("não é possível ler de um arquivo (para a porta, use --porta " +
                            ShownText(address.meantPort) + ")");
        throw Exception(std::string("não é possível ler de um arquivo") + whereItAnswers);
    case PortExchange::Refusal::StandardOutput:
        throw Exception(std::string("não é possível ler da saída padrão") + whereItAnswers);
    case PortExchange::Refusal::PrintQueue:
        throw Exception(std::string("não é possível ler de uma fila de impressão: ela só recebe trabalhos") +
                        whereItAnswers);
    case PortExchange::Refusal::Device:
        throw Exception("não é possível ler deste dispositivo (o estado é perguntado a uma porta serial ou a uma "
                        "impressora na rede)");
    }
}

}  // namespace

Readiness AskState(const Arguments& arguments, Stream report, const Say& say)
{
    const StatusAnswers status = AskStatus(arguments.portName, std::chrono::milliseconds(arguments.wait));
    Refuse(status.refusal, LastActionAddress());
    const StateReading reading(status);
    if (!status.answers[0])
        throw Exception("a impressora não respondeu (a ligação só envia, ou o modelo não responde a pedidos de "
                        "estado)");
    if (!reading.AnyAnswer())
        throw Exception("a resposta não é de estado (" + reading.Bytes() +
                        "); numa porta serial, confira a velocidade, a paridade e os bits da linha "
                        "(--velocidade, --paridade, --bits)");
    const std::vector<std::string> stops = reading.Stops();
    const std::string verdict = stops.empty() ? "pode imprimir" : "não pode imprimir: " + Joined(stops, ", ");
    const std::string where = Destination(LastActionAddress());
    if (arguments.quiet) {
        if (!stops.empty())
            say(Stream::Error, program + where + ": " + verdict);
    } else {
        std::vector<std::string> lines = arguments.raw ? reading.RawLines() : std::vector<std::string>();
        for (const std::string& line : reading.Lines())
            lines.push_back(line);
        if (!stops.empty() || reading.Complete())
            lines.push_back(verdict);
        say(report, "estado de " + where + ":");
        for (const std::string& line : lines)
            say(report, "  " + line);
    }
    if (!stops.empty())
        return Readiness::CannotPrint;
    if (!reading.Complete())
        throw Exception("a impressora não respondeu a todos os pedidos de estado; confira o cabo e a velocidade "
                        "da linha");
    return Readiness::CanPrint;
}

}  // namespace rq::cli
