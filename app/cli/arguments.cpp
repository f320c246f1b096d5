#include "arguments.h"

namespace rq::cli {

const char* const usage =
    "uso: rq4700-enviar [--porta NOME] [--repetir N] [--continuar] [--quieto] AÇÃO...\n"
    "     rq4700-enviar --help | --version";

namespace {

constexpr unsigned long maximumRepeat = 999999999;

// Digits only, no sign, no spaces: 1 to maximumRepeat.
bool ReadRepeat(const std::string& text, unsigned long& repeat)
{
    if (text.empty() || text.size() > 9)
        return false;
    unsigned long value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(digit - '0');
    }
    if (value < 1 || value > maximumRepeat)
        return false;
    repeat = value;
    return true;
}

std::string ActionList()
{
    std::string list;
    for (const Action& action : actions)
        list += std::string(list.empty() ? "" : ", ") + action.word;
    return list;
}

enum class Kind { Port, Repeat, KeepGoing, Quiet, Help, Version };

struct Option {
    const char* name;
    Kind kind;
    bool takesValue;
};

const Option options[] = {
    {"--porta", Kind::Port, true},          {"--repetir", Kind::Repeat, true},
    {"--continuar", Kind::KeepGoing, false}, {"--quieto", Kind::Quiet, false},
    {"--help", Kind::Help, false},          {"-h", Kind::Help, false},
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

}  // namespace

std::string HelpText()
{
    std::string text = std::string(usage) +
                       "\n\n"
                       "Envia à impressora RQ-4700 as ações dos botões de rq4700-teste, sem janela.\n"
                       "Cada ação abre a porta, envia os seus bytes e fecha a porta, na ordem dada:\n";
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
           "  -h, --help    esta ajuda\n"
           "  --version     a versão\n"
           "\n"
           "Termina com 0 quando tudo foi enviado, 1 quando uma ação falhou e 2 quando a\n"
           "linha de comando está errada.\n";
}

std::string ParseArguments(int argc, const char* const argv[], Arguments& arguments)
{
    std::vector<Kind> given;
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
        for (Kind earlier : given) {
            if (earlier == option->kind)
                return name + " dada mais de uma vez";
        }
        given.push_back(option->kind);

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

        switch (option->kind) {
        case Kind::Port:
            arguments.portName = value;
            break;
        case Kind::Repeat:
            if (!ReadRepeat(value, arguments.repeat))
                return "--repetir espera um número de 1 a 999999999, não \"" + value + "\"";
            break;
        case Kind::KeepGoing:
            arguments.keepGoing = true;
            break;
        case Kind::Quiet:
            arguments.quiet = true;
            break;
        case Kind::Help:
        case Kind::Version:
            break;
        }
    }
    if (arguments.actions.empty())
        return "falta a ação (" + ActionList() + ")";
    return {};
}

}  // namespace rq::cli
