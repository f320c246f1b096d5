#include <cerrno>
#include <initializer_list>

#include <signal.h>
#include <unistd.h>

#include "interruption.h"
#include "port/interruption.h"

namespace rq::cli {

namespace {

volatile sig_atomic_t caught = 0;
volatile sig_atomic_t handled = 0;

// Installed without SA_RESTART, so that a write held by a stalled line
// returns. A signal that comes just before such a write begins cannot cut
// it short: the alarm, a second later and every second after, does.
void OnSignal(int number)
{
    const int saved = errno;
    if (caught == 0)
        caught = number;
    RequestInterruption();
    if (handled == 0)
        alarm(1);
    errno = saved;
}

void OnAlarm(int)
{
    const int saved = errno;
    if (handled == 0)
        alarm(1);
    errno = saved;
}

void Catch(int number, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    struct sigaction previous{};
    if (sigaction(number, &action, &previous) == 0 && previous.sa_handler == SIG_IGN)
        sigaction(number, &previous, nullptr);
}

}  // namespace

void CatchInterruptions()
{
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        Catch(number, OnSignal);
    Catch(SIGALRM, OnAlarm);
}

void InterruptionHandled()
{
    handled = 1;
    alarm(0);
}

int InterruptionStatus() { return caught == 0 ? 0 : 128 + caught; }

}  // namespace rq::cli
