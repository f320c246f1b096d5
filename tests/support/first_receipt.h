#pragma once

// The first receipt of a run, statement by statement, written out by hand
// from the receipt table; only statement 14 depends on the clock.

#include <string>
#include <vector>

namespace rq::test {

inline std::vector<std::string> FirstReceipt(const std::string& date, const std::string& time)
{
    using namespace std::string_literals;
    const std::string frame = "       ==============================\r\n";
    const std::string rule = "==========================================\r\n";
    return {
        frame,
        "       ==  \x1B\x21\x21" "TORVI AUTOMACAO\x1B\x21\x00" " ==\r\n"s,
        frame,
        "\x1B\x33\x0A\r\n",
        "\x0A\r\n",
        "Torvi Informatica Ltda\r\n",
        "Torvi \r\n",
        "\x1B\x33\x50\r\n",
        "C.N.P.J: 11.222.333/0001-81\r\n",
        "I.E: 10.203.040.506\r\n",
        "Rua das Palmeiras 48 - Jardim Norte\r\n",
        "Sao Paulo - SP\r\n",
        rule,
        "Data:" + date + " Hora:" + time + "   COO:272921\r\n",
        rule,
        "              www.torvi.example           \r\n",
        "                (11) 0000-4700            \r\n",
        "\x0A\r\n",
        "\x0A\r\n",
        "\x0A\r\n",
        "\x1E",
        "\x1B\x70\x00\x96\xFF"s,
        "\x1D\x56\x00"s,
    };
}

}  // namespace rq::test
