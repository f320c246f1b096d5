#include "arguments.h"

#include "line_options.h"

namespace rq::cli {

const char* const usage =
    "uso: rq4700-enviar [--porta NOME] [--repetir N] [--continuar] [--quieto]\n"
    "                   [--velocidade N] [--paridade P] [--bits N] [--parada N] [--controle C]\n"
    "                   [--prazo MS] [--bruto] AÇÃO...\n"
    "     rq4700-enviar --listar [--bruto]\n"
    "     rq4700-enviar --help | --version";

namespace {

// Digits only, no sign, no spaces: 1 to most.
bool ReadNumber(const std::string& text, unsigned long most, unsigned long& number)
{
    if (text.empty() || text.size() > 9)
        return false;
    unsigned long value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(digit - '0');
    }
    if (value < 1 || value > most)
        return false;
    number = value;
    return true;
}

std::string ActionList()
{
    std::string list;
    for (const Action& action : actions)
        list += std::string(list.empty() ? "" : ", ") + action.word;
    return list;
}

enum class Kind {
    Port, Repeat, KeepGoing, Quiet, List, Raw, Wait, Speed, Parity, DataBits, StopBits, Flow, Help, Version
};

struct Option {
    const char* name;
    Kind kind;
    bool takesValue;
    // What it takes, for the message when a value is wrong.
    const char* expects = nullptr;
};

const std::string speedExpects = "espera " + SpeedList();

const Option options[] = {
    {"--porta", Kind::Port, true},
    {"--repetir", Kind::Repeat, true, "espera um número de 1 a 999999999"},
    {"--continuar", Kind::KeepGoing, false},
    {"--quieto", Kind::Quiet, false},
    {"--listar", Kind::List, false},
    {"--bruto", Kind::Raw, false},
    {"--prazo", Kind::Wait, true, "espera um número de milissegundos de 1 a 60000"},
    {"--velocidade", Kind::Speed, true, speedExpects.c_str()},
    {"--paridade", Kind::Parity, true, "espera nenhuma, par ou ímpar"},
    {"--bits", Kind::DataBits, true, "espera 7 ou 8"},
    {"--parada", Kind::StopBits, true, "espera 1 ou 2"},
    {"--controle", Kind::Flow, true, "espera nenhum, rtscts ou xonxoff"},
    {"--help", Kind::Help, false},
    {"-h", Kind::Help, false},
    {"--version", Kind::Version, false},
};

const Option* FindOption(const std::string& name)
{
    for (const Option& option : options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Reads an option's value into arguments; false for one it does not take.
bool ReadValue(Kind kind, const std::string& value, Arguments& arguments)
{
    switch (kind) {
    case Kind::Port: arguments.portName = value; return true;
    case Kind::Repeat: return ReadNumber(value, 999999999, arguments.repeat);
    case Kind::Wait: return ReadNumber(value, 60000, arguments.wait);
    case Kind::Speed: return ReadSpeed(value, arguments.line);
    case Kind::Parity: return ReadParity(value, arguments.line);
    case Kind::DataBits: return ReadDataBits(value, arguments.line);
    case Kind::StopBits: return ReadStopBits(value, arguments.line);
    case Kind::Flow: return ReadFlow(value, arguments.line);
    case Kind::KeepGoing: arguments.keepGoing = true; return true;
    case Kind::Quiet: arguments.quiet = true; return true;
    case Kind::List: arguments.request = Arguments::Request::List; return true;
    case Kind::Raw: arguments.raw = true; return true;
    case Kind::Help:
    case Kind::Version: return true;
    }
    return false;
}

bool Given(const std::vector<const Option*>& given, Kind kind)
{
    for (const Option* option : given) {
        if (option->kind == kind)
            return true;
    }
    return false;
}

// What the options given ask that the rest of the line does not allow.
std::string Combination(const std::vector<const Option*>& given, const Arguments& arguments)
{
    if (arguments.request == Arguments::Request::List) {
        if (!arguments.actions.empty())
            return "--listar não leva ação";
        for (const Option* option : given) {
            if (option->kind != Kind::List && option->kind != Kind::Raw)
                return std::string("--listar não combina com ") + option->name;
        }
        return {};
    }
    if (arguments.actions.empty())
        return "falta a ação (" + ActionList() + ")";
    bool asks = false;
    for (const Action* action : arguments.actions)
        asks = asks || action->send == nullptr;
    if (!asks && Given(given, Kind::Wait))
        return "--prazo só vale com estado";
    if (!asks && Given(given, Kind::Raw))
        return "--bruto só vale com estado ou --listar";
    return {};
}

}  // namespace

std::string HelpText()
{
    std::string text = std::string(usage) +
                       "\n\n"
                       "Envia à impressora RQ-4700 as ações dos botões de rq4700-teste, sem janela,\n"
                       "e pergunta o seu estado. Cada ação abre a porta, envia os seus bytes e fecha\n"
                       "a porta, na ordem dada:\n";
    for (const Action& action : actions)
        text += "  " + (action.word + std::string(12, ' ')).substr(0, 12) + action.help + "\n";
    return text +
           "\n"
           "Opções:\n"
           "  --porta NOME  a porta, como no campo da janela (padrão: COM1): COM1 a COM9,\n"
           "                LPT1 a LPT9, um dispositivo, uma impressora na rede\n"
           "                (tcp://HOST, tcp://HOST:PORTA ou A.B.C.D:PORTA; a porta 9100\n"
           "                quando omitida), uma fila de impressão (printer:NOME) ou um\n"
           "                arquivo; vazia (\"\"), a saída padrão\n"
           "  --repetir N   envia a lista N vezes (de 1 a 999999999), parando na\n"
           "                primeira falha\n"
           "  --continuar   segue depois de uma falha e conta as falhas no fim\n"
           "  --quieto      não diz o que deu certo; as falhas sempre aparecem\n"
           "  --prazo MS    com estado: quanto esperar cada resposta, em milissegundos\n"
           "                (de 1 a 60000; padrão: 1000)\n"
           "  --bruto       com estado, também os bytes das respostas em hexadecimal; com\n"
           "                --listar, os campos separados por tabulação, para scripts\n"
           "  --listar      as portas e filas de impressão encontradas, como na lista da\n"
           "                janela, uma por linha: nome, descrição e acesso (--bruto: nome,\n"
           "                descrição, \"escrita\" ou \"sem-escrita\", grupo)\n"
           "  -h, --help    esta ajuda\n"
           "  --version     a versão\n"
           "\n"
           "Linha serial, só numa porta serial, durante cada ação; no fim dela a linha\n"
           "volta a ser exatamente como era. Sem estas opções nada na linha muda:\n"
           "  --velocidade N  bits por segundo: 300, 600, 1200, 2400, 4800, 9600, 19200,\n"
           "                  38400, 57600, 115200, 230400, 460800 ou 921600\n"
           "  --paridade P    nenhuma, par ou ímpar\n"
           "  --bits N        bits de dados: 7 ou 8\n"
           "  --parada N      bits de parada: 1 ou 2\n"
           "  --controle C    controle de fluxo: nenhum, rtscts (RTS/CTS) ou xonxoff\n"
           "\n"
           "Termina com 0 quando tudo foi enviado (e estado diz que a impressora pode\n"
           "imprimir), 1 quando uma ação falhou ou a impressora não respondeu, 2 quando a\n"
           "linha de comando está errada e 3 quando estado diz que a impressora não pode\n"
           "imprimir (sem papel, tampa aberta, fora de linha ou com erro). --listar\n"
           "termina com 0, ou 1 quando não foi possível procurar as portas.\n"
           "\n"
           "Ctrl+C (ou SIGTERM, SIGHUP; no Windows também Ctrl+Break e fechar o console)\n"
           "para o envio no próximo ponto seguro, sem esperar mais pela linha ou pela\n"
           "rede: a porta volta a ser como era e é fechada, e uma linha diz quantas ações\n"
           "foram enviadas. O programa termina então com 128 mais o número do sinal (130\n"
           "para Ctrl+C).\n";
}

std::string ParseArguments(int argc, const char* const argv[], Arguments& arguments)
{
    std::vector<const Option*> given;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.size() < 2 || argument[0] != '-') {
            const Action* action = FindAction(argument);
            if (!action)
                return "ação desconhecida: \"" + argument + "\" (as ações são " + ActionList() + ")";
            arguments.actions.push_back(action);
            continue;
        }

        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const Option* option = FindOption(name);
        if (!option)
            return "opção desconhecida: " + name;
        if (option->kind == Kind::Help || option->kind == Kind::Version) {
            arguments.request = option->kind == Kind::Help ? Arguments::Request::Help : Arguments::Request::Version;
            return {};
        }
        if (Given(given, option->kind))
            return name + " dada mais de uma vez";
        given.push_back(option);

        std::string value;
        if (!option->takesValue) {
            if (equals != std::string::npos)
                return name + " não leva valor";
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (index + 1 < argc) {
            value = argv[++index];
        } else {
            return "falta o valor de " + name;
        }
        if (!ReadValue(option->kind, value, arguments))
            return name + " " + option->expects + ", não \"" + value + "\"";
    }
    return Combination(given, arguments);
}

}  // namespace rq::cli
