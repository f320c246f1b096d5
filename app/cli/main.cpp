#include <clocale>
#include <string>

#include "arguments.h"
#include "console.h"
#include "run.h"

int main(int argc, char* argv[])
{
    using namespace rq::cli;

    // The receipt writes date and time in the user's regional formats.
    std::setlocale(LC_TIME, "");

    Arguments arguments;
    const std::string problem = ParseArguments(argc, argv, arguments);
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
    case Arguments::Request::Run:
        break;
    }
    return RunActions(arguments);
}
