#include <string>
#include <vector>

#include "arguments.h"
#include "console.h"
#include "interruption.h"
#include "listing.h"
#include "printer/port_action.h"
#include "run.h"

int main(int argc, char* argv[])
{
    using namespace rq::cli;

    const std::vector<std::string> line = CommandLine(argc, argv);
    std::vector<const char*> words;
    for (const std::string& word : line)
        words.push_back(word.c_str());
    Arguments arguments;
    const std::string problem = ParseArguments(static_cast<int>(words.size()), words.data(), arguments);
    if (!problem.empty()) {
        Write(Stream::Error, "rq4700-enviar: " + problem + "\n" + usage + "\n");
        return 2;
    }
    switch (arguments.request) {
    case Arguments::Request::Help:
        Write(Stream::Output, HelpText());
        return 0;
    case Arguments::Request::Version:
        Write(Stream::Output, "rq4700-enviar " RQ_VERSION "\n");
        return 0;
    case Arguments::Request::List:
        return ListPorts(arguments.raw, rq::LookUpPresentPorts);
    case Arguments::Request::Run:
        break;
    }
    rq::SetActionProgram("rq4700-enviar");
    CatchInterruptions();
    return RunActions(arguments);
}
