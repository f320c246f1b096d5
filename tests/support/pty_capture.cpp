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
//
// It answers the status requests DLE EOT n (10 04 n) as a printer would,
// while the file "answers" beside RECORD is there: with its byte n, if it
// has one. At each request it writes the line's speed then, in bits per
// second, to the file "speed" beside RECORD.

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

std::string Beside(const std::string& record, const char* name)
{
    const std::size_t slash = record.find_last_of('/');
    return (slash == std::string::npos ? std::string() : record.substr(0, slash + 1)) + name;
}

std::string ReadAll(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[64];
    for (ssize_t count; (count = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(count));
    close(fd);
    return text;
}

unsigned long BitsPerSecond(speed_t speed)
{
    const struct {
        speed_t constant;
        unsigned long bits;
    } speeds[] = {{B300, 300},     {B600, 600},       {B1200, 1200},     {B2400, 2400},     {B4800, 4800},
                  {B9600, 9600},   {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
                  {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    for (const auto& known : speeds) {
        if (known.constant == speed)
            return known.bits;
    }
    return 0;
}

// The printer's side of the requests, which may come split between reads.
class Answerer {
public:
    Answerer(const std::string& record, int master, int terminal)
        : answers_(Beside(record, "answers")), speed_(Beside(record, "speed")), master_(master), terminal_(terminal)
    {
    }

    void Take(const char* bytes, std::size_t count)
    {
        for (std::size_t index = 0; index < count; ++index) {
            const auto byte = static_cast<unsigned char>(bytes[index]);
            if (seen_ == 2) {
                Answer(byte);
                seen_ = 0;
            } else if ((seen_ == 0 && byte == 0x10) || (seen_ == 1 && byte == 0x04)) {
                ++seen_;
            } else {
                seen_ = byte == 0x10 ? 1 : 0;
            }
        }
    }

private:
    void Answer(unsigned char n)
    {
        termios line{};
        if (tcgetattr(terminal_, &line) == 0) {
            const std::string text = std::to_string(BitsPerSecond(cfgetospeed(&line))) + "\n";
            const int fd = open(speed_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) {
                WriteAll(fd, text.data(), text.size(), "write speed");
                close(fd);
            }
        }
        const std::string answers = ReadAll(answers_);
        if (n >= 1 && n <= answers.size())
            WriteAll(master_, &answers[n - 1], 1, "write answer");
    }

    std::string answers_;
    std::string speed_;
    int master_;
    int terminal_;
    int seen_ = 0;  // of 10 04
};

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

    Answerer answerer(argv[1], master, terminal);
    char chunk[4096];
    for (;;) {
        const ssize_t count = read(master, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            Fail("read");
        WriteAll(record, chunk, static_cast<std::size_t>(count), "write record");
        answerer.Take(chunk, static_cast<std::size_t>(count));
    }
}
