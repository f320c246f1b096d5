#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QGuiApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sheet_files.h"
#include "sim/decoder.h"
#include "virtual_port.h"

namespace {

using rq::sim::Decoder;
using rq::sim::Event;

const char* const usage =
    "uso: rq4700-sim [--link CAMINHO] [--out PASTA] [--tcp [ENDEREÇO:]PORTA]\n"
    "     rq4700-sim --help | --version";

const char* const help =
    "Impressora RQ-4700 virtual numa porta serial de pseudoterminal e, com --tcp, na rede.\n"
    "  --link CAMINHO  cria também o link simbólico CAMINHO para a porta\n"
    "  --out PASTA     onde gravar o papel de cada corte (padrão: a pasta atual)\n"
    "  --tcp [ENDEREÇO:]PORTA\n"
    "                  atende também na rede, uma conexão por vez, no mesmo papel\n"
    "                  (padrão do endereço: 127.0.0.1; PORTA 0: uma livre)\n"
    "  -h, --help      esta ajuda\n"
    "  --version       a versão\n"
    "Ctrl+C desliga.\n";

struct Options {
    enum class Request { Run, Help, Version };
    Request request = Request::Run;
    std::string link;
    std::string out = ".";
    std::string tcp;
};

// Each option at most once, each with a value that is not empty; --help or
// --version ends the reading. Returns what was wrong, in Portuguese, or an
// empty text when the line is good.
std::string ParseArguments(int argc, char** argv, Options& options)
{
    bool linkGiven = false;
    bool outGiven = false;
    bool tcpGiven = false;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "-h" || argument == "--help" || argument == "--version") {
            options.request = argument == "--version" ? Options::Request::Version : Options::Request::Help;
            return {};
        }
        std::string* value = nullptr;
        bool* given = nullptr;
        if (argument == "--link") {
            value = &options.link;
            given = &linkGiven;
        } else if (argument == "--out") {
            value = &options.out;
            given = &outGiven;
        } else if (argument == "--tcp") {
            value = &options.tcp;
            given = &tcpGiven;
        }
        if (!value) {
            const std::string name = argument.substr(0, argument.find('='));
            if (name == "--link" || name == "--out" || name == "--tcp")
                return name + " leva o valor no argumento seguinte: " + name + " " +
                       (name == "--link" ? "CAMINHO" : name == "--out" ? "PASTA" : "[ENDEREÇO:]PORTA");
            if (argument.size() > 1 && argument[0] == '-')
                return "opção desconhecida: " + argument;
            return "argumento inesperado: \"" + argument + "\"";
        }
        if (*given)
            return argument + " dada mais de uma vez";
        if (index + 1 >= argc)
            return "falta o valor de " + argument;
        if (argv[index + 1][0] == '\0')
            return "o valor de " + argument + " está vazio";
        *value = argv[++index];
        *given = true;
    }
    std::string host;
    std::string port;
    if (tcpGiven && !rq::sim::NetworkPort::ParseListenAddress(options.tcp, host, port))
        return "endereço inválido para --tcp: \"" + options.tcp + "\" (use [ENDEREÇO:]PORTA, de 0 a 65535)";
    return {};
}

void Say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Complain(const std::string& line) { std::fprintf(stderr, "rq4700-sim: %s\n", line.c_str()); }

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t stopAsked = 0;

extern "C" void OnSignal(int)
{
    const int saved = errno;
    stopAsked = 1;
    const char byte = 0;
    if (write(signalPipe[1], &byte, 1) < 0) {
        // The pipe is full: an earlier signal is already waiting there.
    }
    errno = saved;
}

// Ctrl+C, a kill or a closed terminal end the main loop, so that the link
// is removed on the way out. The flag is seen between any two bytes, the
// pipe wakes the loop up; a log line being written meanwhile, to a pipe that
// is full, is finished rather than cut short. A log read by a pipe that
// closes must not kill.
void CatchSignals()
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    struct sigaction action{};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// Asked to stop, the printer still takes what the lines hold, but for half
// a second at most: a sender that keeps on is cut off there, and what it
// sends later is lost, as by a printer switched off.
class Stop {
public:
    bool Asked() const noexcept { return stopAsked != 0; }

    // True once the time to finish has run out.
    bool Due()
    {
        if (!Asked())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (!deadline_)
            deadline_ = now + std::chrono::milliseconds(500);
        return now >= *deadline_;
    }

private:
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

class Printer {
public:
    explicit Printer(const std::string& folder) : files_(folder) {}

    void Take(const std::vector<Event>& events)
    {
        for (const Event& event : events) {
            Say(rq::sim::LogLine(event));
            if (!event.sheet)
                continue;
            try {
                const rq::sim::SheetFiles::Saved saved = files_.Save(*event.sheet);
                Say("→ papel gravado: " + saved.text + " e " + saved.picture);
            } catch (const std::exception& failure) {
                Complain(failure.what());
            }
        }
    }

    // Byte by byte, so that a stop is seen between any two sheets, however
    // many one read brings (a self-test page takes two bytes). False when
    // the stop has left the rest unread.
    bool Receive(std::string_view bytes, Stop& stop)
    {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (stop.Due())
                return false;
            Take(decoder_.Feed(bytes.substr(at, 1)));
        }
        return true;
    }

    void Finish()
    {
        Take(decoder_.Finish());
        if (const std::size_t lines = decoder_.Uncut().size())
            Say("Papel sem corte não gravado: " + std::to_string(lines) + " linha(s).");
    }

private:
    Decoder decoder_;
    rq::sim::SheetFiles files_;
};

// One read of what the master has, so that the loop is back at its poll,
// and sees a stop, however busy the line. False when the stop has left
// bytes unread. Throws when the port has failed.
bool ReadOnce(int master, Printer& printer, Stop& stop)
{
    char chunk[4096];
    const ssize_t count = read(master, chunk, sizeof chunk);
    if (count > 0)
        return printer.Receive(std::string_view(chunk, static_cast<std::size_t>(count)), stop);
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
    throw std::runtime_error(std::string("a porta virtual parou: ") +
                             (count == 0 ? "fim dos dados" : std::strerror(errno)));
}

// A connection to take, or one read of the current one, or its end.
bool ServeNetwork(rq::sim::NetworkPort& network, Printer& printer, Stop& stop)
{
    if (!network.Connected()) {
        std::string from;
        if (network.Accept(from))
            Say("→ conexão de " + from);
        return true;
    }
    std::string bytes;
    std::string failure;
    if (network.Read(bytes, failure))
        return printer.Receive(bytes, stop);
    Say(failure.empty() ? "→ conexão encerrada" : "→ conexão interrompida: " + failure);
    return true;
}

std::string AbsolutePath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

int Run(const Options& options)
{
    CatchSignals();
    rq::sim::VirtualPort port;
    std::optional<rq::sim::DeviceLink> link;
    if (!options.link.empty())
        link.emplace(options.link, port.DeviceName());
    std::optional<rq::sim::NetworkPort> connections;
    if (!options.tcp.empty())
        connections.emplace(options.tcp);
    Printer printer(options.out);

    Say("Impressora virtual RQ-4700 ligada.");
    Say("Digite no campo da porta: " + port.DeviceName());
    if (link)
        Say("Ou o link: " + link->Path());
    if (connections)
        Say("Ou pela rede: " + connections->Name());
    Say("O papel de cada corte é gravado em: " + AbsolutePath(options.out));
    Say("Ctrl+C desliga.");

    // The terminal side stays open in our hands, so the master never hangs
    // up between the tool's actions; a hang-up or error here is the end.
    // Bytes from the network go onto the same paper roll. Closes of the
    // terminal side come first, so that a program's close is taken before
    // anything written after it.
    enum { watch, master, network, stopSignal };
    pollfd ready[4] = {{port.Watch(), POLLIN, 0}, {port.Master(), POLLIN, 0}, {-1, POLLIN, 0},
                       {signalPipe[0], POLLIN, 0}};
    Stop stop;
    bool cutOff = false;
    for (;;) {
        // Once asked to stop, only what the lines hold is taken, at once:
        // no new connection, and no waiting.
        if (stop.Asked())
            ready[watch].fd = ready[stopSignal].fd = -1;
        const bool listening = connections && (connections->Connected() || !stop.Asked());
        ready[network].fd = listening ? connections->Descriptor() : -1;
        const int count = poll(ready, 4, stop.Asked() ? 0 : -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (stop.Asked() && count == 0)
            break;
        if (stop.Due()) {
            cutOff = true;
            break;
        }
        if (ready[watch].revents != 0 && port.TakeCloses())
            Say("→ porta deixada em modo exclusivo: liberada");
        bool taken = true;
        if ((ready[master].revents & POLLIN) != 0)
            taken = ReadOnce(port.Master(), printer, stop);
        else if (ready[master].revents != 0)
            throw std::runtime_error("a porta virtual foi desligada");
        if (taken && ready[network].revents != 0)
            taken = ServeNetwork(*connections, printer, stop);
        if (!taken) {
            cutOff = true;
            break;
        }
    }
    if (cutOff)
        Say("Dados ainda chegando ao desligar: o resto foi descartado.");
    printer.Finish();
    Say("Impressora virtual desligada.");
    return 0;
}

bool IsWritableFolder(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    const std::string problem = ParseArguments(argc, argv, options);
    if (!problem.empty()) {
        Complain(problem);
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    switch (options.request) {
    case Options::Request::Help:
        std::printf("%s\n\n%s", usage, help);
        return 0;
    case Options::Request::Version:
        std::printf("rq4700-sim %s\n", RQ_VERSION);
        return 0;
    case Options::Request::Run:
        break;
    }
    if (!IsWritableFolder(options.out)) {
        Complain("a pasta não existe ou não aceita gravação: " + options.out);
        return 1;
    }
    // The pictures are drawn off screen: no display is needed, nor used
    // when there is one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    try {
        return Run(options);
    } catch (const std::exception& failure) {
        Complain(failure.what());
        return 1;
    }
}
