// A Linux program for the Windows tests under Wine, built with the machine's
// own compiler and started by the fixture wine_test_port (wine_test_port.sh):
//
//   pty_capture RECORD READY
//
// Makes a pseudo-terminal pair in raw mode (bytes pass unchanged, no LF to
// CR LF), writes the terminal side's path and a line end to READY once it is
// usable, then appends every byte that reaches the terminal to RECORD as it
// arrives, until it is stopped. It keeps the terminal side open itself, so
// the pair lives while Wine opens and closes it as COM1.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "pty_capture: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void WriteAll(int fd, const char* bytes, std::size_t count, const char* what)
{
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(what);
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

// Written beside READY and renamed: whoever waits for READY reads it whole.
void Announce(const std::string& ready, const std::string& terminal)
{
    const std::string partial = ready + ".partial";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("open " + partial);
    const std::string line = terminal + "\n";
    WriteAll(fd, line.data(), line.size(), "write ready");
    if (close(fd) != 0 || rename(partial.c_str(), ready.c_str()) != 0)
        Fail("rename " + partial);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pty_capture RECORD READY\n");
        return 2;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        Fail("posix_openpt");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        Fail("ptsname_r");
    const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        Fail(std::string("open ") + name);
    termios settings{};
    if (tcgetattr(terminal, &settings) != 0)
        Fail("tcgetattr");
    cfmakeraw(&settings);
    if (tcsetattr(terminal, TCSANOW, &settings) != 0)
        Fail("tcsetattr");

    const int record = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (record < 0)
        Fail(std::string("open ") + argv[1]);
    Announce(argv[2], name);

    char chunk[4096];
    for (;;) {
        const ssize_t count = read(master, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            Fail("read");
        WriteAll(record, chunk, static_cast<std::size_t>(count), "write record");
    }
}
