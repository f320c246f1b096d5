#include <cerrno>

#include <unistd.h>

#include "console.h"

namespace rq::cli {

// Straight to the descriptor, made again where a signal cut it short: the
// run's signals interrupt calls (interruption.h), and a message must not be
// lost to them.
void Write(Stream stream, const std::string& text)
{
    const int fd = stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
    const char* bytes = text.data();
    std::size_t count = text.size();
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            return;
        }
    }
}

bool IsTerminal(Stream stream) { return isatty(stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1; }

std::vector<std::string> CommandLine(int argc, char* argv[]) { return {argv, argv + argc}; }

}  // namespace rq::cli
