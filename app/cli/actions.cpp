#include "actions.h"

#include <clocale>

#include "printer/commands.h"
#include "printer/test_receipt.h"

namespace rq::cli {

namespace {

// The receipt writes date and time in the user's regional formats, read
// once, before the first receipt: only a receipt needs them, and reading them
// at start made every action's start-up a twelfth slower.
void SendReceipt(const std::string& portName)
{
    static const bool regional = std::setlocale(LC_TIME, "") != nullptr;
    static_cast<void>(regional);
    PrintTestReceipt(portName);
}

}  // namespace

const Action actions[7] = {
    {"recibo", "recibo de teste", "o recibo de teste, depois o pulso da gaveta e o corte", SendReceipt},
    {"bipe", "bipe", "faz a impressora apitar (1B 07)", SendBeep},
    {"avanco", "avanço de linha", "avança o papel uma linha (0A); também avanço", SendFeed},
    {"guilhotina", "corte do papel", "seis avanços de linha e o corte do papel (0A 0D 0A três vezes, 1D 56 00)", SendCut},
    {"gaveta", "pulso da gaveta", "abre a gaveta de dinheiro (1B 70 00 96 FF)", SendDrawerPulse},
    {"autoteste", "autoteste", "a impressora imprime o seu autoteste (1F 74)", SendSelfTest},
    {"estado", "estado", "pergunta à impressora o seu estado (10 04 01 a 10 04 04) e diz o que ela respondeu", nullptr},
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
