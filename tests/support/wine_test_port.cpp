#include "wine_test_port.h"

#include <cstdlib>
#include <stdexcept>

#include <windows.h>

#include "targets.h"

namespace rq::test {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string WinePortTarget(const char* port)
{
    char target[MAX_PATH] = {};
    DWORD size = sizeof target;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", port, RRF_RT_REG_SZ, nullptr, target, &size) !=
        ERROR_SUCCESS)
        return {};
    return target;
}

}  // namespace

bool RunningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

WineTestPort::WineTestPort()
{
    const std::string folder = Environment("RQ_WINE_TEST_PORT");
    if (!RunningUnderWine() || folder.empty()) {
        skipped_ = true;
        problem_ = "COM1 leads to the test terminal only in the cases CTest runs with its lock, wine_test_port "
                   "(tests/CMakeLists.txt: rq_discover_tests)";
        return;
    }
    // The fixture's folder, as Linux names it: Wine's drive Z: is the root.
    const std::string windowsFolder = "Z:" + folder;
    const std::string terminalFile = windowsFolder + "/terminal";
    std::string terminal = Exists(terminalFile) ? ReadFile(terminalFile) : "";
    if (terminal.compare(0, 9, "/dev/pts/") != 0 || terminal.back() != '\n') {
        problem_ = terminalFile + " names no pseudo-terminal: the ports stay closed";
        return;
    }
    terminal.pop_back();
    folder_ = windowsFolder;
    capture_ = windowsFolder + "/record.bin";
    for (const char* port : portNames) {
        const std::string target = WinePortTarget(port);
        if (target != terminal) {
            problem_ = std::string("HKLM\\Software\\Wine\\Ports\\") + port + " is \"" + target + "\", not " +
                       terminal + ": the ports stay closed, " + port + " might be a real port";
            return;
        }
    }
    if (!Exists(capture_)) {
        problem_ = "no record of the test terminal at " + capture_;
        return;
    }
    // No case begins with another's answers; and what arrived before this
    // process began is no case's of its own; and
    // the markers of the processes before it are told apart from its own
    // by more than the process number, which Wine gives out again.
    DeleteFileA((folder_ + "/answers").c_str());
    taken_ = ReadFile(capture_).size();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    markerPrefix_ = "\x02<sync " + std::to_string(GetCurrentProcessId()) + "." + std::to_string(now.QuadPart) + ".";
}

std::string WineTestPort::Take()
{
    if (!problem_.empty())
        throw std::logic_error(problem_);
    // Unique across the test processes that share the terminal.
    const std::string marker = markerPrefix_ + std::to_string(++markers_) + ">\x03";
    // Wine lets a second handle write to a port that is open already.
    const HANDLE port = CreateFileA(portNames[0], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open COM1 for the marker: error " + std::to_string(GetLastError()));
    DWORD written = 0;
    const BOOL sent = ::WriteFile(port, marker.data(), static_cast<DWORD>(marker.size()), &written, nullptr);
    CloseHandle(port);
    if (!sent || written != marker.size())
        throw std::runtime_error("cannot write the marker to COM1: error " + std::to_string(GetLastError()));

    for (int wait = 0; wait < 3000; ++wait) {
        const std::string record = ReadFile(capture_);
        const std::size_t found = record.find(marker, taken_);
        if (found != std::string::npos) {
            const std::string arrived = record.substr(taken_, found - taken_);
            taken_ = found + marker.size();
            return arrived;
        }
        Sleep(10);
    }
    throw std::runtime_error("the marker never reached the test terminal's record " + capture_);
}

void WineTestPort::Answer(const std::string& answers)
{
    const std::string path = folder_ + "/answers";
    if (answers.empty())
        DeleteFileA(path.c_str());
    else
        WriteFile(path, answers);
}

std::string WineTestPort::SpeedAtLastRequest() const
{
    const std::string path = folder_ + "/speed";
    std::string speed = Exists(path) ? ReadFile(path) : "";
    if (!speed.empty() && speed.back() == '\n')
        speed.pop_back();
    return speed;
}

}  // namespace rq::test
