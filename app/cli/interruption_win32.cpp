#include <atomic>

#include <windows.h>

#include "interruption.h"
#include "port/interruption.h"

namespace rq::cli {

namespace {

std::atomic<int> caught{0};
std::atomic<bool> handled{false};
HANDLE mainThread = nullptr;

// The C run-time's numbers: SIGINT, SIGBREAK; a closed console is the
// hang-up a terminal's end is elsewhere.
constexpr int interrupt = 2;
constexpr int breakKey = 21;
constexpr int hangUp = 1;

// Runs on a thread of the system's own. The main thread may be held in a
// write or a drain of a stalled port: its call is cancelled (it fails with
// 995), again every tenth of a second until the run has stopped, so that a
// call that began just after a cancel is cut short too. The handler does
// not return: the process ends when the main thread does, with its status;
// for a closed console the system would end it as soon as the handler
// returned.
BOOL WINAPI OnControl(DWORD event)
{
    int number = 0;
    switch (event) {
    case CTRL_C_EVENT: number = interrupt; break;
    case CTRL_BREAK_EVENT: number = breakKey; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: number = hangUp; break;
    default: return FALSE;
    }
    int none = 0;
    caught.compare_exchange_strong(none, number);
    RequestInterruption();
    for (;;) {
        if (!handled && mainThread)
            CancelSynchronousIo(mainThread);
        Sleep(100);
    }
}

}  // namespace

void CatchInterruptions()
{
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, THREAD_TERMINATE,
                    FALSE, 0);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void InterruptionHandled() { handled = true; }

int InterruptionStatus()
{
    const int number = caught;
    return number == 0 ? 0 : 128 + number;
}

}  // namespace rq::cli
