#include <cstdio>

#include <unistd.h>

#include "console.h"

namespace rq::cli {

void Write(Stream stream, const std::string& text)
{
    std::FILE* file = stream == Stream::Output ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

bool IsTerminal(Stream stream) { return isatty(stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1; }

std::vector<std::string> CommandLine(int argc, char* argv[]) { return {argv, argv + argc}; }

}  // namespace rq::cli
