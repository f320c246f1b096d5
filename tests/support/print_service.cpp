#include "print_service.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>

#include "targets.h"

namespace rq::test {

namespace {

unsigned Number(const std::string& bytes, std::size_t at, std::size_t size)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A control file is an IPP message: eight bytes of header, then each
// attribute as tag, name's length, name, value's length, value; a byte
// under 0x10 starts a group, 0x03 ends them.
RecordedJob JobOf(const std::string& bytes)
{
    RecordedJob job;
    std::size_t at = 8;
    while (at < bytes.size()) {
        const unsigned char tag = static_cast<unsigned char>(bytes[at++]);
        if (tag == 0x03)
            break;
        if (tag < 0x10)
            continue;
        if (at + 2 > bytes.size())
            break;
        const std::size_t nameSize = Number(bytes, at, 2);
        if (at + 2 + nameSize + 2 > bytes.size())
            break;
        const std::string name = bytes.substr(at + 2, nameSize);
        at += 2 + nameSize;
        const std::size_t valueSize = Number(bytes, at, 2);
        if (at + 2 + valueSize > bytes.size())
            break;
        const std::string value = bytes.substr(at + 2, valueSize);
        at += 2 + valueSize;
        if (name == "printer-uri")
            job.queue = value.substr(value.find_last_of('/') + 1);
        else if (name == "job-name")
            job.name = value;
        else if (name == "document-format-supplied")
            job.format = value;
        else if (name == "job-state" && valueSize == 4)
            job.state = static_cast<int>(Number(value, 0, 4));
    }
    return job;
}

}  // namespace

#ifdef _WIN32
const std::vector<std::string> testQueueLines = {
    "printer:rq4700 - RQ-4700 de teste (pronta, padrão)",
    "printer:rq4700-parada - RQ-4700 parada (pronta)",
    "printer:rq4700-recusa - RQ-4700 que recusa (pronta)",
};
#else
const std::vector<std::string> testQueueLines = {
    "printer:rq4700 - RQ-4700 de teste (pronta, padrão)",
    "printer:rq4700-parada - RQ-4700 parada (parada)",
    "printer:rq4700-recusa - RQ-4700 que recusa (não aceita trabalhos)",
};
#endif

#ifdef _WIN32
const char* const stoppedQueuePrintsTo = "CUPS:rq4700-parada";
#else
const char* const stoppedQueuePrintsTo = "socket://127.0.0.1:9";
#endif

const char* const testQueuesFound = "Filas encontradas: printer:rq4700, printer:rq4700-parada, printer:rq4700-recusa.";

#ifdef _WIN32
const char* const noSuchQueueCheck = "Confira o nome: a lista do campo da porta (tecla Seta para baixo) e as "
                                     "impressoras nas configurações do Windows mostram-nas.";
#else
const char* const noSuchQueueCheck =
    "Confira o nome: a lista do campo da porta (tecla Seta para baixo) e o lpstat -p mostram as filas.";
#endif

std::string QueueWhere(const std::string& queue)
{
#ifdef _WIN32
    return "Fila de impressão " + queue + ", do Windows.";
#else
    return "Fila de impressão " + queue + ", do CUPS em " + PrintServiceFolder() + "/cups.sock.";
#endif
}

std::string PrintServiceFolder()
{
    const char* server = std::getenv("CUPS_SERVER");
    const std::string socket = server ? server : "";
    const std::size_t slash = socket.find_last_of('/');
    return slash == std::string::npos ? std::string() : socket.substr(0, slash);
}

bool WithoutPrintService()
{
    const char* server = std::getenv("CUPS_SERVER");
    const std::string absent = ".absent";
    const std::string socket = server ? server : "";
    return socket.size() > absent.size() && socket.compare(socket.size() - absent.size(), absent.size(), absent) == 0;
}

bool PointTestQueueAt(unsigned port)
{
    return RunCupsProgram("lpadmin", {"-p", testQueue, "-v", "socket://127.0.0.1:" + std::to_string(port)}) == 0;
}

std::vector<RecordedJob> RecordedJobs(const std::string& title)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(SystemPath(PrintServiceFolder() + "/spool"), error)) {
        // cNNNNN; cNNNNN.N and .O are the service's files on the way.
        const std::string name = entry.path().filename().string();
        if (name.size() > 1 && name[0] == 'c' && name.find_first_not_of("0123456789", 1) == std::string::npos)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    std::vector<RecordedJob> jobs;
    for (const std::string& file : files) {
        std::string bytes;
        try {
            bytes = ReadFile(file);
        } catch (const std::exception&) {
            continue;  // a job the service has just let go
        }
        RecordedJob job = JobOf(bytes);
        if (job.name == title)
            jobs.push_back(std::move(job));
    }
    return jobs;
}

RecordedJob JobEndedAfter(const std::string& title, std::size_t count)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const std::vector<RecordedJob> jobs = RecordedJobs(title);
        if (jobs.size() > count && jobs.back().Ended())
            return jobs.back();
        if (std::chrono::steady_clock::now() > giveUp)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace rq::test
