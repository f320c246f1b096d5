#pragma once

// The tests' own print service: the cupsd of CTest's fixture print_service
// (print_service.sh), which every program of the tests reaches by
// CUPS_SERVER, Wine's spooler too, and its queues. Its queues' state is the
// fixture's; only the test queue's device changes, in the cases that take
// the lock print_queue. Texts are UTF-8.

#include <cstddef>
#include <string>
#include <vector>

namespace rq::test {

// The default queue; its device a listener of the case's own.
constexpr const char* testQueue = "rq4700";
// Stopped (cupsdisable).
constexpr const char* stoppedQueue = "rq4700-parada";
// Taking no jobs (cupsreject).
constexpr const char* rejectingQueue = "rq4700-recusa";

// Its folder, as CUPS_SERVER names its socket there.
std::string PrintServiceFolder();

// Whether this case is to run with no print service at all: the cases the
// tests' CMake runs alone, with CUPS_SERVER on the socket's name and
// ".absent", where none listens.
bool WithoutPrintService();

// Runs one of CUPS's own programs (/usr/sbin/lpadmin, cupsenable, ...) on
// the service with arguments, as a technician would: its exit status.
int RunCupsProgram(const std::string& program, const std::vector<std::string>& arguments);

// Points the test queue at a printer on the loopback port; false when
// lpadmin failed.
bool PointTestQueueAt(unsigned port);

// A job as the service records it in its spool (a control file each).
struct RecordedJob {
    std::string queue;   // as the job's printer-uri names it
    std::string name;    // job-name: the title it was given
    std::string format;  // the document's format, as the client gave it
    enum State { Pending = 3, Held = 4, Processing = 5, Stopped = 6, Cancelled = 7, Aborted = 8, Completed = 9 };
    int state = 0;       // job-state
    bool Ended() const { return state >= Cancelled; }
};

// The jobs of that title recorded so far, oldest first.
std::vector<RecordedJob> RecordedJobs(const std::string& title);

// Waits, at most half a minute, until more than count jobs of that title
// are recorded and the last of them has ended; that one (of no queue when
// none came).
RecordedJob JobEndedAfter(const std::string& title, std::size_t count);

// The service's queues as the port list shows them, in its order: their
// state and the default (under Wine, whose spooler reports no state of
// CUPS's queues, each ready).
extern const std::vector<std::string> testQueueLines;

// Where the stopped queue prints, as the field's tooltip says it: its
// device (under Wine, the port Wine's spooler gives CUPS's queue).
extern const char* const stoppedQueuePrintsTo;

// Where the error box says a name of the service's queues led: "Fila de
// impressão rq4700, do CUPS em FOLDER/cups.sock." (under Wine, "do Windows").
std::string QueueWhere(const std::string& queue);

// What the error box says of a queue that is not there, beneath "Não há
// fila com esse nome.": the test queues found, and then the error table's
// check for 1801 on this system.
extern const char* const testQueuesFound;
extern const char* const noSuchQueueCheck;

// A path of the machine as this system's calls take it (under Wine, on its
// drive Z:).
std::string SystemPath(const std::string& path);

}  // namespace rq::test
