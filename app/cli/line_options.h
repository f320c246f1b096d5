#pragma once

// The options that set a serial line for the actions (--velocidade,
// --paridade, --bits, --parada, --controle): their values as typed, and the
// words the messages name them by.

#include <string>

#include "port/line_request.h"

namespace rq::cli {

// Each reads value into line and answers true, or leaves line alone and
// answers false for a value the option does not take.
bool ReadSpeed(const std::string& value, LineRequest& line);
bool ReadParity(const std::string& value, LineRequest& line);  // nenhuma, par, ímpar (or impar)
bool ReadDataBits(const std::string& value, LineRequest& line);  // 7, 8
bool ReadStopBits(const std::string& value, LineRequest& line);  // 1, 2
bool ReadFlow(const std::string& value, LineRequest& line);  // nenhum, rtscts, xonxoff

// The speeds as a list for a message: "300, 600, ... ou 921600".
std::string SpeedList();

// The option and value that asked for setting, as typed: "--paridade par".
std::string LineOptionText(LineSetting setting, const LineRequest& line);

// The options line sets, as typed: "--velocidade 9600 --paridade par".
std::string LineOptionsText(const LineRequest& line);

}  // namespace rq::cli
