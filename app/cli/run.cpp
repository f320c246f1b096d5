#include "run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "console.h"
#include "error_display.h"
#include "interruption.h"
#include "line_options.h"
#include "port/in_out_error.h"
#include "port/interruption.h"
#include "port_help/port_diagnosis.h"
#include "port_help/shown_text.h"
#include "printer/port_action.h"
#include "status.h"

namespace rq::cli {

namespace {

using Clock = std::chrono::steady_clock;

const std::string program = "rq4700-enviar: ";

std::string Count(unsigned long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The error being handled, as the error box would say it.
std::string ErrorText()
{
    try {
        throw;
    } catch (const EInOutError& error) {
        return ErrorBoxText(error.Message()) + " (" + std::to_string(error.ErrorCode()) + ")";
    } catch (const Exception& error) {
        return ErrorBoxText(error.Message());
    } catch (const std::exception& error) {
        return ErrorBoxText(error.what());
    }
}

// The lines the error box shows beneath its first for the error being
// handled, each indented on a line of its own; none for an error that is no
// port's failure. A setting a serial line did not take has lines of its
// own: the box never asks for one.
std::string DetailLines(const LineRequest& line)
{
    try {
        throw;
    } catch (const EInOutError& error) {
        const PortFailure* failure = error.Failure();
        if (failure && failure->said.lineRefused != LineSetting::None)
            return "\n  A porta não aceitou " + LineOptionText(failure->said.lineRefused, line) +
                   " e ficou como estava.\n  Confira a configuração da impressora (a página de autoteste mostra a "
                   "velocidade, a paridade e os bits) e se a porta aceita essa configuração.";
        std::string lines;
        const std::string detail = PortDiagnosis(error, PresentPorts);
        for (std::size_t start = 0; start < detail.size();) {
            const std::size_t end = std::min(detail.find('\n', start), detail.size());
            lines += "\n  " + detail.substr(start, end - start);
            start = end + 1;
        }
        return lines;
    } catch (...) {
        return {};
    }
}

// A line on standard error that says how far a long run has come, shown
// once the run has taken a second, redrawn a few times a second, and
// erased before any other message and at the end.
class Progress {
public:
    Progress() : enabled_(IsTerminal(Stream::Error)), start_(Clock::now()) {}

    bool Due() const
    {
        if (!enabled_)
            return false;
        const Clock::time_point now = Clock::now();
        return now - start_ >= std::chrono::seconds(1) && now - shown_ >= std::chrono::milliseconds(250);
    }

    void Show(const std::string& text)
    {
        std::string line = "\r" + text;
        if (text.size() < width_)
            line += std::string(width_ - text.size(), ' ');
        Write(Stream::Error, line);
        width_ = text.size() > width_ ? text.size() : width_;
        shown_ = Clock::now();
    }

    void Erase()
    {
        if (width_ == 0)
            return;
        Write(Stream::Error, "\r" + std::string(width_, ' ') + "\r");
        width_ = 0;
    }

private:
    bool enabled_;
    Clock::time_point start_;
    Clock::time_point shown_{};
    std::size_t width_ = 0;
};

class Run {
public:
    explicit Run(const Arguments& arguments)
        : arguments_(arguments),
          planned_(static_cast<unsigned long long>(arguments.repeat) * arguments.actions.size()),
          // What went well goes where the bytes do not.
          report_(arguments.portName.empty() ? Stream::Error : Stream::Output)
    {
    }

    int Go()
    {
        for (round_ = 1; round_ <= arguments_.repeat; ++round_) {
            for (const Action* action : arguments_.actions) {
                if (InterruptionRequested() || !Send(*action)) {
                    if (InterruptionRequested())
                        return Interrupted();
                    Finish(true);
                    return 1;
                }
                if (sent_ + failed_ < planned_ && progress_.Due())
                    progress_.Show((arguments_.repeat > 1 ? RoundText() + ": " : "") + Counts());
            }
        }
        if (InterruptionRequested()) {
            round_ = arguments_.repeat;
            return Interrupted();
        }
        Finish(false);
        return failed_ != 0 ? 1 : cannotPrint_ != 0 ? 3 : 0;
    }

private:
    // False when the run must stop here. An action cut short by the
    // interruption neither went out nor failed.
    bool Send(const Action& action)
    {
        Readiness readiness = Readiness::CanPrint;
        try {
            if (action.send)
                action.send(arguments_.portName);
            else
                readiness = AskState(arguments_, report_,
                                     [this](Stream stream, const std::string& line) { Say(stream, line); });
        } catch (const std::exception&) {
            if (InterruptionRequested())
                return false;
            ++failed_;
            const std::string name = arguments_.portName.empty() ? "saída padrão" : ShownText(arguments_.portName);
            Say(Stream::Error, program + name + ": " + ErrorText() + Where(action) + DetailLines(arguments_.line));
            return arguments_.keepGoing;
        }
        ++sent_;
        cannotPrint_ += readiness == Readiness::CannotPrint;
        WarnOfAnIgnoredLine();
        if (!arguments_.quiet && action.send)
            Say(report_, std::string(action.description) + ": " +
                             Count(LastActionByteCount(), "byte enviado", "bytes enviados") + " para " +
                             Destination(LastActionAddress()));
        return true;
    }

    // The line options on a port that has no line: said once a run.
    void WarnOfAnIgnoredLine()
    {
        if (arguments_.line.Empty() || LastActionLineApplied() || warnedOfLine_)
            return;
        warnedOfLine_ = true;
        const std::string options = LineOptionsText(arguments_.line);
        const bool several = options.find(" --") != std::string::npos;
        Say(Stream::Error, program + "aviso: " + Destination(LastActionAddress()) + " não é uma porta serial; " +
                               options + (several ? " não se aplicam" : " não se aplica"));
    }

    // Which action of a longer run failed.
    std::string Where(const Action& action) const
    {
        if (planned_ == 1)
            return {};
        std::string where = std::string(" [") + action.description;
        if (arguments_.repeat > 1)
            where += ", " + RoundText();
        return where + "]";
    }

    std::string RoundText() const
    {
        return "rodada " + std::to_string(round_) + " de " + std::to_string(arguments_.repeat);
    }

    std::string Counts() const
    {
        const std::string failures = failed_ == 0   ? "nenhuma falhou"
                                     : failed_ == 1 ? "1 falhou"
                                                    : std::to_string(failed_) + " falharam";
        return std::to_string(sent_) + " de " + std::to_string(planned_) + " ações enviadas, " + failures;
    }

    // The summary of a run of more than one action: on standard error when
    // something failed, else where the report goes, unless quiet, and only
    // for a repeated list.
    void Finish(bool stopped)
    {
        progress_.Erase();
        if (failed_ > 0 && planned_ > 1) {
            std::string summary = program + Counts();
            if (stopped)
                summary += arguments_.repeat > 1 ? "; parou na " + RoundText() : "; parou na primeira falha";
            Say(Stream::Error, summary);
        } else if (failed_ == 0 && arguments_.repeat > 1 && !arguments_.quiet) {
            Say(report_, Counts());
        }
    }

    // The port is let go by now: the summary says how far the run came,
    // on standard error, quiet or not.
    int Interrupted()
    {
        InterruptionHandled();
        std::string summary = program + "interrompido";
        if (arguments_.repeat > 1)
            summary += " na " + RoundText();
        summary += "; " + Count(sent_, "ação enviada", "ações enviadas");
        if (failed_ > 0)
            summary += failed_ == 1 ? ", 1 falhou" : ", " + std::to_string(failed_) + " falharam";
        Say(Stream::Error, summary);
        return InterruptionStatus();
    }

    void Say(Stream stream, const std::string& line)
    {
        progress_.Erase();
        Write(stream, line + "\n");
    }

    const Arguments& arguments_;
    const unsigned long long planned_;
    const Stream report_;
    Progress progress_;
    unsigned long round_ = 0;
    unsigned long long sent_ = 0;
    unsigned long long failed_ = 0;
    unsigned long long cannotPrint_ = 0;  // estado said so
    bool warnedOfLine_ = false;
};

}  // namespace

std::string Destination(const PortAddress& address)
{
    if (address.kind == PortAddress::Kind::StandardOutput)
        return "a saída padrão";
    if (address.kind == PortAddress::Kind::File && !address.meantPort.empty()) {
        const std::string& typed = address.typed;
        std::string file = (typed.front() == '/' ? "" : "./") + typed;
        if (typed.find_first_of(" \t") != std::string::npos)
            file = "\"" + file + "\"";
        return "o arquivo " + ShownText(file) + " (para a porta, use --porta " + ShownText(address.meantPort) + ")";
    }
    return address.Mapped() ? ShownText(address.typed) + " (" + ShownText(address.system) + ")"
                            : ShownText(address.typed);
}

int RunActions(const Arguments& arguments)
{
    SetActionLine(arguments.line);
    return Run(arguments).Go();
}

}  // namespace rq::cli
