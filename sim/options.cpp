#include "options.h"

#include <set>

#include "control.h"
#include "virtual_port.h"

namespace rq::sim {

const char* const usage =
    "uso: rq4700-sim [--link CAMINHO] [--out PASTA] [--tcp [ENDEREÇO:]PORTA]\n"
    "                [--ocioso SEGUNDOS] [--sem-papel] [--pouco-papel] [--tampa-aberta]\n"
    "                [--fora-de-linha] [--gaveta-aberta] [--erro]\n"
    "     rq4700-sim --help | --version";

const char* const help =
    "Impressora RQ-4700 virtual numa porta serial de pseudoterminal e, com --tcp, na rede.\n"
    "  --link CAMINHO  cria também o link simbólico CAMINHO para a porta\n"
    "  --out PASTA     onde gravar o papel de cada corte (padrão: a pasta atual)\n"
    "  --tcp [ENDEREÇO:]PORTA\n"
    "                  atende também na rede, uma conexão por vez, no mesmo papel\n"
    "                  (padrão do endereço: 127.0.0.1; PORTA 0: uma livre)\n"
    "  --ocioso SEGUNDOS\n"
    "                  encerra a conexão que fica esse tempo sem enviar nada,\n"
    "                  para atender a próxima (padrão: 30; 0: nunca)\n"
    "  --sem-papel, --pouco-papel, --tampa-aberta, --fora-de-linha, --gaveta-aberta,\n"
    "  --erro          o estado com que liga, como os sensores o informam a DLE EOT\n"
    "                  e GS r; sem papel, com a tampa aberta, fora de linha ou com\n"
    "                  erro, o que chega espera, e só os pedidos de tempo real são\n"
    "                  atendidos\n"
    "  -h, --help      esta ajuda\n"
    "  --version       a versão\n"
    "Uma opção com valor o aceita também depois de \"=\": --out=PASTA.\n"
    "Enquanto ligada, digite um estado e Enter para mudá-lo: sem-papel, papel,\n"
    "pouco-papel, tampa-aberta, tampa-fechada, fora-de-linha, em-linha,\n"
    "gaveta-aberta, gaveta-fechada, erro, sem-erro, normal; estado mostra o atual.\n"
    "Ctrl+C desliga.\n";

namespace {

const char* ValueName(const std::string& option)
{
    if (option == "--link")
        return "CAMINHO";
    if (option == "--out")
        return "PASTA";
    if (option == "--tcp")
        return "[ENDEREÇO:]PORTA";
    if (option == "--ocioso")
        return "SEGUNDOS";
    return nullptr;
}

}  // namespace

std::string ParseArguments(int argc, char** argv, Options& options)
{
    std::set<std::string> given;
    std::string idle;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "-h" || argument == "--help" || argument == "--version") {
            options.request = argument == "--version" ? Options::Request::Version : Options::Request::Help;
            return {};
        }
        if (argument.size() < 2 || argument[0] != '-')
            return "argumento inesperado: \"" + argument + "\"";
        const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        const bool takesValue = ValueName(name) != nullptr;
        if (!takesValue && !(name.rfind("--", 0) == 0 && ApplyStateWord(name.substr(2), options.state, true)))
            return "opção desconhecida: " + name;
        if (!given.insert(name).second)
            return name + " dada mais de uma vez";
        if (!takesValue) {
            if (equals != std::string::npos)
                return name + " não leva valor";
            continue;
        }
        std::string value;
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        else if (index + 1 < argc)
            value = argv[++index];
        else
            return "falta o valor de " + name;
        if (value.empty())
            return "o valor de " + name + " está vazio";
        (name == "--link" ? options.link : name == "--out" ? options.out : name == "--tcp" ? options.tcp : idle) = value;
    }
    std::string host;
    std::string port;
    if (given.count("--tcp") && !NetworkPort::ParseListenAddress(options.tcp, host, port))
        return "endereço inválido para --tcp: \"" + options.tcp + "\" (use [ENDEREÇO:]PORTA, de 0 a 65535)";
    if (given.count("--ocioso")) {
        if (idle.size() > 5 || idle.find_first_not_of("0123456789") != std::string::npos || std::stoul(idle) > 86400)
            return "valor inválido para --ocioso: \"" + idle + "\" (use de 0 a 86400 segundos; 0: sem limite)";
        options.idleSeconds = static_cast<int>(std::stoul(idle));
    }
    return {};
}

}  // namespace rq::sim
