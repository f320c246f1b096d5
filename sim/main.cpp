#include <cerrno>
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

extern "C" void OnSignal(int)
{
    const int saved = errno;
    const char byte = 0;
    if (write(signalPipe[1], &byte, 1) < 0) {
        // The pipe is full: an earlier signal is already waiting there.
    }
    errno = saved;
}

// Ctrl+C, a kill or a closed terminal end the main loop, so that the link
// is removed on the way out. A log read by a pipe that closes must not kill.
void CatchSignals()
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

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

    void Receive(std::string_view bytes) { Take(decoder_.Feed(bytes)); }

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

// Everything the master has now. Throws when the port has failed.
void ReadAvailable(int master, Printer& printer)
{
    char chunk[4096];
    for (;;) {
        const ssize_t count = read(master, chunk, sizeof chunk);
        if (count > 0) {
            printer.Receive(std::string_view(chunk, static_cast<std::size_t>(count)));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            throw std::runtime_error(std::string("a porta virtual parou: ") +
                                     (count == 0 ? "fim dos dados" : std::strerror(errno)));
        }
    }
}

// A connection to take, or what the current one sent, or its end.
void ServeNetwork(rq::sim::NetworkPort& network, Printer& printer)
{
    if (!network.Connected()) {
        std::string from;
        if (network.Accept(from))
            Say("→ conexão de " + from);
        return;
    }
    std::string bytes;
    std::string failure;
    if (network.Read(bytes, failure))
        printer.Receive(bytes);
    else
        Say(failure.empty() ? "→ conexão encerrada" : "→ conexão interrompida: " + failure);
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
    std::optional<rq::sim::NetworkPort> network;
    if (!options.tcp.empty())
        network.emplace(options.tcp);
    Printer printer(options.out);

    Say("Impressora virtual RQ-4700 ligada.");
    Say("Digite no campo da porta: " + port.DeviceName());
    if (link)
        Say("Ou o link: " + link->Path());
    if (network)
        Say("Ou pela rede: " + network->Name());
    Say("O papel de cada corte é gravado em: " + AbsolutePath(options.out));
    Say("Ctrl+C desliga.");

    // The terminal side stays open in our hands, so the master never hangs
    // up between the tool's actions; a hang-up or error here is the end.
    // Bytes from the network go onto the same paper roll.
    pollfd ready[3] = {{port.Master(), POLLIN, 0}, {signalPipe[0], POLLIN, 0}, {-1, POLLIN, 0}};
    for (;;) {
        ready[2].fd = network ? network->Descriptor() : -1;
        if (poll(ready, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (ready[1].revents != 0)
            break;
        if ((ready[0].revents & POLLIN) != 0)
            ReadAvailable(port.Master(), printer);
        else if (ready[0].revents != 0)
            throw std::runtime_error("a porta virtual foi desligada");
        if (ready[2].revents != 0)
            ServeNetwork(*network, printer);
    }
    ReadAvailable(port.Master(), printer);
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
