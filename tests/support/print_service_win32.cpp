// Under Wine, which starts a Linux program named by its Linux path as its
// own, CUPS's programs are the machine's.

#include <string>
#include <vector>

#include <windows.h>

#include "port/utf16.h"
#include "print_service.h"

namespace rq::test {

// Wine's drive Z: is the Linux root.
std::string SystemPath(const std::string& path)
{
    std::string windows = "Z:" + path;
    for (char& c : windows) {
        if (c == '/')
            c = '\\';
    }
    return windows;
}

int RunCupsProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string line = "/usr/sbin/" + program;
    for (const std::string& argument : arguments)
        line += " \"" + argument + "\"";
    std::wstring command = WideFromUtf8(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace rq::test
