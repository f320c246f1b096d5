#include "qt/command_line.h"

#include <cstring>

namespace rq {

namespace {

const char* const help =
    "uso: rq4700-teste [OPÇÃO DO QT...]\n"
    "     rq4700-teste --help | --version\n"
    "\n"
    "Abre a janela do teste de comunicação da impressora RQ-4700: o campo da porta\n"
    "(COM1 a COM9, LPT1 a LPT9, um dispositivo, uma impressora na rede como\n"
    "tcp://HOST, tcp://HOST:PORTA ou A.B.C.D:PORTA, ou um arquivo) e seis botões,\n"
    "cada um com os seus bytes para a porta: recibo de teste, bipe, avanço,\n"
    "guilhotina, gaveta e auto teste.\n"
    "\n"
    "Opções:\n"
    "  -h, --help   esta ajuda\n"
    "  --version    a versão\n"
    "As opções do Qt, como -platform e -display, seguem para o Qt.\n"
    "\n"
    "Sem uma tela que responda, termina com 1; rq4700-enviar faz as mesmas ações\n"
    "sem janela.\n";

}  // namespace

std::optional<std::string> CommandLineAnswer(int argc, const char* const argv[])
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--help") == 0 || std::strcmp(argv[index], "-h") == 0)
            return std::string(help);
        if (std::strcmp(argv[index], "--version") == 0)
            return std::string("rq4700-teste " RQ_VERSION "\n");
    }
    return std::nullopt;
}

}  // namespace rq
