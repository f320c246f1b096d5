#include <string>

#include "sim/decoder.h"

namespace rq::sim {

namespace {

// Every printable character of the code page's lower half, in rows that
// fill the 42 columns, each row starting one character further on.
std::string CharacterRows()
{
    std::string rows;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 42; ++column)
            rows += static_cast<char>(0x20 + (row * 5 + column) % 95);
        rows += '\n';
    }
    return rows;
}

std::string PageBytes()
{
    using namespace std::string_literals;
    // Plain ASCII, like the tool's own texts, except the row of accented
    // letters that shows the code page.
    return "\x1b@\x1b!\x38"
           "AUTO TESTE\n"
           "\x1b!\x00"
           "Impressora virtual RQ-4700\n"
           "Programa: rq4700-sim\n"
           "Papel: 80 mm, 42 colunas (fonte A)\n"
           "\x1b!\x01"
           "Fonte B: 56 colunas\n"
           "\x1b!\x00"
           "Pagina de codigo: Latin-1 (ISO 8859-1)\n"
           "Espacamento padrao: 30/180 pol.\n"
           "Gaveta: pinos 2 e 5\n"
           "Guilhotina: corte total e parcial\n"
           "\n"s +
           CharacterRows() +
           "\xc0\xc1\xc2\xc3\xc7\xc9\xca\xcd\xd3\xd4\xd5\xda "
           "\xe0\xe1\xe2\xe3\xe7\xe9\xea\xed\xf3\xf4\xf5\xfa\n"
           "\n"
           "\x1b!\x08Negrito\x1b!\x00 \x1b!\x80Sublinhado\x1b!\x00 "
           "\x1b!\x10"
           "Altura dupla\x1b!\x00\n"
           "\n"
           "*** FIM DO AUTO TESTE ***\n"
           "\n\n\n"s;
}

}  // namespace

const std::string& SelfTestPageBytes()
{
    static const std::string bytes = PageBytes();
    return bytes;
}

}  // namespace rq::sim
