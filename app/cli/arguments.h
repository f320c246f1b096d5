#pragma once

#include <string>
#include <vector>

#include "actions.h"
#include "port/line_request.h"

namespace rq::cli {

// What the command line asks for.
struct Arguments {
    enum class Request { Run, List, Help, Version };
    Request request = Request::Run;
    std::string portName = "COM1";  // the field's initial text
    std::vector<const Action*> actions;
    unsigned long repeat = 1;
    bool keepGoing = false;  // --continuar: go on after a failure
    bool quiet = false;      // --quieto: no line for what went well
    bool raw = false;        // --bruto: fields for scripts, the answer's bytes
    unsigned long wait = 1000;  // --prazo: milliseconds for each answer to estado
    LineRequest line;        // --velocidade, --paridade, --bits, --parada, --controle
};

// Reads argv[1] to argv[argc - 1]. Each option at most once, its value in the
// next argument or after "="; --help or --version ends the reading. --listar
// takes no action and no option but --bruto; --prazo needs estado, --bruto
// estado or --listar. Returns what was wrong, in Portuguese, or an empty
// text when the line is good.
std::string ParseArguments(int argc, const char* const argv[], Arguments& arguments);

extern const char* const usage;

// The usage, then every action and option: what --help shows.
std::string HelpText();

}  // namespace rq::cli
