#include "actions.h"

#include "printer/commands.h"
#include "printer/test_receipt.h"

namespace rq::cli {

const Action actions[6] = {
    {"recibo", "recibo de teste", "o recibo de teste, depois o pulso da gaveta e o corte",
     [](const std::string& portName) { PrintTestReceipt(portName); }},
    {"bipe", "bipe", "faz a impressora apitar (1B 07)", SendBeep},
    {"avanco", "avanço de linha", "avança o papel uma linha (0A); também avanço", SendFeed},
    {"guilhotina", "corte do papel", "seis avanços de linha e o corte do papel (0A 0D 0A três vezes, 1D 56 00)", SendCut},
    {"gaveta", "pulso da gaveta", "abre a gaveta de dinheiro (1B 70 00 96 FF)", SendDrawerPulse},
    {"autoteste", "autoteste", "a impressora imprime o seu autoteste (1F 74)", SendSelfTest},
};

const Action* FindAction(std::string_view word)
{
    if (word == "avanço" || word == "avan\xE7o")
        word = "avanco";
    for (const Action& action : actions) {
        if (word == action.word)
            return &action;
    }
    return nullptr;
}

}  // namespace rq::cli
