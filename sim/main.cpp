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

#include <QGuiApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control.h"
#include "options.h"
#include "output.h"
#include "printer.h"
#include "virtual_port.h"

namespace {

using Clock = std::chrono::steady_clock;
using rq::sim::Complain;
using rq::sim::Printer;
using rq::sim::Say;

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t stopAsked = 0;

void Wake()
{
    const int saved = errno;
    const char byte = 0;
    if (write(signalPipe[1], &byte, 1) < 0) {
        // The pipe is full: an earlier signal is already waiting there.
    }
    errno = saved;
}

extern "C" void OnStop(int)
{
    stopAsked = 1;
    Wake();
}

// Brought back to the foreground, the loop looks at the terminal again.
extern "C" void OnContinue(int) { Wake(); }

// Ctrl+C, a kill or a closed terminal end the main loop, so that the link
// is removed on the way out. The pipe wakes the loop up; a log line being
// written meanwhile, to a pipe that is full, is finished rather than cut
// short. A log read by a pipe that closes must not kill, nor a read of the
// terminal from the background stop the printer.
void CatchSignals()
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    struct sigaction action{};
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnStop;
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    action.sa_handler = OnContinue;
    sigaction(SIGCONT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTTIN, SIG_IGN);
}

// Asked to stop, the printer still takes what the lines hold, but for a
// quarter of a second at most: a sender that keeps on is cut off there, and
// what it sends later is lost, as by a printer switched off. The pictures
// of what was cut get the rest of half a second.
class Stop {
public:
    bool Asked()
    {
        if (stopAsked != 0 && !seen_)
            seen_ = Clock::now();
        return seen_.has_value();
    }
    // True once the time to read has run out.
    bool Due() { return Asked() && Clock::now() >= *seen_ + std::chrono::milliseconds(250); }
    Clock::time_point Deadline() const { return *seen_ + std::chrono::milliseconds(450); }

private:
    std::optional<Clock::time_point> seen_;
};

// The state typed into the terminal the printer runs in, a line at a time.
// Read only in the foreground; at the end of its input no more is read.
class Controls {
public:
    bool Watched() const { return open_ && (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) == getpgrp()); }

    void Read(Printer& printer)
    {
        char chunk[512];
        const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EIO))
            return;
        if (count <= 0) {
            open_ = false;
            return;
        }
        typed_.append(chunk, static_cast<std::size_t>(count));
        for (std::size_t end; (end = typed_.find('\n')) != std::string::npos; typed_.erase(0, end + 1)) {
            rq::sim::PrinterState state = printer.State();
            const std::string said = rq::sim::ApplyControlLine(typed_.substr(0, end), state);
            printer.Log(said);
            printer.SetState(state);
        }
        if (typed_.size() > 4096)
            typed_.clear();
    }

private:
    bool open_ = true;
    std::string typed_;
};

// One read of what the master has, so that the loop is back at its poll,
// and sees a stop, however busy the line. Throws when the port has failed.
void ReadTerminal(int master, Printer& printer)
{
    char chunk[4096];
    const ssize_t count = read(master, chunk, sizeof chunk);
    if (count > 0) {
        printer.Receive(std::string_view(chunk, static_cast<std::size_t>(count)), Printer::Line::Terminal);
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    throw std::runtime_error(std::string("a porta virtual parou: ") +
                             (count == 0 ? "fim dos dados" : std::strerror(errno)));
}

// A connection to take, or one read of the current one, or its end.
void ServeNetwork(rq::sim::NetworkPort& network, Printer& printer)
{
    if (!network.Connected()) {
        std::string from;
        if (network.Accept(from))
            printer.Log("→ conexão de " + from);
        return;
    }
    std::string bytes;
    std::string failure;
    if (network.Read(bytes, failure)) {
        printer.Receive(bytes, Printer::Line::Network);
        return;
    }
    printer.Log(failure.empty() ? "→ conexão encerrada" : "→ conexão interrompida: " + failure);
}

std::string AbsolutePath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

int Run(const rq::sim::Options& options)
{
    CatchSignals();
    rq::sim::VirtualPort port;
    std::optional<rq::sim::DeviceLink> link;
    if (!options.link.empty())
        link.emplace(options.link, port.DeviceName());
    std::optional<rq::sim::NetworkPort> connections;
    if (!options.tcp.empty())
        connections.emplace(options.tcp);
    Printer printer(options.out, options.state, [&](Printer::Line line, const std::string& bytes) {
        if (line == Printer::Line::Terminal)
            port.Answer(bytes);
        else if (connections)
            connections->Answer(bytes);
    });

    Say("Impressora virtual RQ-4700 ligada.");
    Say("Digite no campo da porta: " + port.DeviceName());
    if (link)
        Say("Ou o link: " + link->Path());
    if (connections)
        Say("Ou pela rede: " + connections->Name());
    Say("O papel de cada corte é gravado em: " + AbsolutePath(options.out));
    Say("Estado: " + rq::sim::StateText(options.state) + " (digite outro e Enter para mudá-lo; ajuda: a lista)");
    Say("Ctrl+C desliga.");

    // The terminal side stays open in our hands, so the master never hangs
    // up between the tool's actions; a hang-up or error here is the end.
    // Bytes from the network go onto the same paper roll. Opens and closes
    // of the terminal side come first, so that a program's close is taken
    // before anything written after it.
    enum { watch, master, network, stopSignal, typed, count };
    Stop stop;
    Controls controls;
    const auto idle = std::chrono::seconds(options.idleSeconds);
    bool cutOff = false;
    for (;;) {
        const bool stopping = stop.Asked();
        // Once asked to stop, only what the lines hold is taken, at once: no
        // new connection, and no waiting; and nothing more while pictures of
        // what was cut are still to be drawn. Bytes the printer has not taken
        // yet keep the lines unread.
        const bool reading = !printer.Pending() && !(stopping && printer.Working());
        const bool connected = connections && connections->Connected();
        // Stopping, the lines are watched even while not read, to know
        // whether a sender is still sending.
        const auto watched = [&](bool listener) {
            return static_cast<short>(reading || stopping || listener ? POLLIN : 0);
        };
        pollfd ready[count] = {
            {stopping ? -1 : port.Watch(), POLLIN, 0},
            {port.Master(), watched(false), 0},
            {!connections || (stopping && !connected) ? -1 : connections->Descriptor(), watched(!connected), 0},
            {stopping ? -1 : signalPipe[0], POLLIN, 0},
            {!stopping && controls.Watched() ? STDIN_FILENO : -1, POLLIN, 0},
        };
        // Bytes not taken while nothing is drawn wait for the state to
        // change: nothing to do until then.
        int timeout = -1;
        if (stopping || printer.Working()) {
            timeout = 0;
        } else if (connected && options.idleSeconds > 0) {
            const auto left = connections->LastHeard() + idle - Clock::now();
            timeout = static_cast<int>(std::max<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1, 0));
        }
        if (timeout != 0)
            rq::sim::Flush();
        const int events = poll(ready, count, timeout);
        if (events < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (stopping) {
            const bool more = (ready[master].revents & POLLIN) != 0 || (connected && ready[network].revents != 0) ||
                              printer.Pending();
            if (!more)
                break;
            if (stop.Due()) {
                cutOff = true;
                break;
            }
            if (!reading) {
                printer.Work();
                continue;
            }
        }
        if (ready[stopSignal].revents != 0) {
            char drained[64];
            while (read(signalPipe[0], drained, sizeof drained) > 0) {
            }
        }
        if (ready[watch].revents != 0 || port.ClosesTaken()) {
            const rq::sim::VirtualPort::Closes closes = port.TakeCloses();
            if (closes.discarded > 0)
                printer.Log("→ resposta não lida descartada (" + std::to_string(closes.discarded) +
                            (closes.discarded == 1 ? " byte" : " bytes") + "): o programa fechou a porta sem lê-la");
            if (closes.released)
                printer.Log("→ porta deixada em modo exclusivo: liberada");
        }
        if ((ready[master].revents & POLLIN) != 0)
            ReadTerminal(port.Master(), printer);
        else if ((ready[master].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            throw std::runtime_error("a porta virtual foi desligada");
        if (ready[network].revents != 0 && !printer.Pending())
            ServeNetwork(*connections, printer);
        if (ready[typed].revents != 0)
            controls.Read(printer);
        if (connections && connections->Connected() && options.idleSeconds > 0 && !stopping &&
            Clock::now() >= connections->LastHeard() + idle) {
            connections->Close();
            printer.Log("→ conexão encerrada: " + std::to_string(options.idleSeconds) +
                        " s sem dados (--ocioso), a próxima pode ser atendida");
        }
        printer.Work();
    }
    printer.Finish(stop.Deadline(), cutOff);
    Say("Impressora virtual desligada.");
    rq::sim::Flush();
    return 0;
}

bool IsWritableFolder(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// Qt's own remarks (a runtime folder not set, say) are no business of a
// technician's: only its failures reach standard error.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        Complain(message.toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    rq::sim::Options options;
    const std::string problem = rq::sim::ParseArguments(argc, argv, options);
    if (!problem.empty()) {
        Complain(problem);
        std::fprintf(stderr, "%s\n", rq::sim::usage);
        return 2;
    }
    switch (options.request) {
    case rq::sim::Options::Request::Help:
        std::printf("%s\n\n%s", rq::sim::usage, rq::sim::help);
        return 0;
    case rq::sim::Options::Request::Version:
        std::printf("rq4700-sim %s\n", RQ_VERSION);
        return 0;
    case rq::sim::Options::Request::Run:
        break;
    }
    if (!IsWritableFolder(options.out)) {
        Complain("a pasta não existe ou não aceita gravação: " + options.out);
        return 1;
    }
    // The pictures are drawn off screen: no display is needed, nor used
    // when there is one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QtMessages);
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
