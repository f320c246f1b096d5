// Starts a windowed program as the desktop does and tells whether it shows
// its window:
//
//   program_window PROGRAM CAPTION
//
// Once the program waits for input, looks for a visible top-level window of
// its process with that caption, prints "window: CAPTION (CLASS)", closes it
// as the user does and prints "ended: STATUS" with the program's exit
// status. Without such a window it prints the windows it saw, ends the
// program and fails.

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

namespace {

struct Seen {
    HWND window;
    std::string caption;
    std::string className;
};

std::vector<Seen> VisibleWindowsOf(DWORD process)
{
    struct Search {
        DWORD process;
        std::vector<Seen> found;
    } search{process, {}};
    EnumWindows(
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->process || !IsWindowVisible(window))
                return TRUE;
            char caption[256] = {};
            char className[256] = {};
            GetWindowTextA(window, caption, sizeof caption);
            GetClassNameA(window, className, sizeof className);
            s->found.push_back({window, caption, className});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: program_window PROGRAM CAPTION\n");
        return 2;
    }
    const std::string caption = argv[2];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot start %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    // Idle: its window is made and its message loop waits for input. Wine
    // answers at once while the new process has not yet set up its windowing
    // (before that it has no idle event to wait on), so look again until the
    // window is there, for a minute at most.
    WaitForInputIdle(process.hProcess, 60000);
    std::vector<Seen> windows;
    HWND window = nullptr;
    for (int look = 0; look < 1200 && !window; ++look) {
        if (look > 0)
            Sleep(50);
        windows = VisibleWindowsOf(process.dwProcessId);
        for (const Seen& seen : windows) {
            if (seen.caption == caption) {
                window = seen.window;
                std::printf("window: %s (%s)\n", seen.caption.c_str(), seen.className.c_str());
            }
        }
    }
    int result = 0;
    if (window) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            DWORD status = 0;
            GetExitCodeProcess(process.hProcess, &status);
            std::printf("ended: %lu\n", status);
        } else {
            std::printf("still running after its window was closed\n");
            result = 1;
        }
    } else {
        std::printf("no visible window \"%s\"; visible:", caption.c_str());
        for (const Seen& seen : windows)
            std::printf(" \"%s\" (%s)", seen.caption.c_str(), seen.className.c_str());
        std::printf("\n");
        result = 1;
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
