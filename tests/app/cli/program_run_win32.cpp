#include <stdexcept>

#include <windows.h>

#include "port/utf16.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {

namespace {

// One argument as the C library of the child splits its command line: in
// quotes, with the backslashes before a quote doubled.
std::string Quoted(const std::string& argument)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char character : argument) {
        if (character == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(character == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

HANDLE Inheritable(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path + ": error " + std::to_string(GetLastError()));
    return file;
}

std::string WithLineFeeds(std::string text)
{
    std::size_t at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos)
        text.erase(at, 1);
    return text;
}

// The child on a console: DETACHED_PROCESS none; 0 the test's own.
PROCESS_INFORMATION Start(const std::vector<std::string>& arguments, const ProgramStreams& streams,
                          const std::string& outputPath, const std::string& errorsPath, DWORD console)
{
    const HANDLE output = streams.noOutput ? nullptr : Inheritable(outputPath);
    const HANDLE errors = Inheritable(errorsPath);

    const std::string program = streams.shortNetworkLimit ? RQ_CLI_SHORT_LIMIT_PROGRAM : RQ_CLI_PROGRAM;
    std::string commandLine = Quoted(program);
    for (const std::string& argument : arguments)
        commandLine += " " + Quoted(argument);
    // The command line as a shell hands it over: in UTF-16.
    std::wstring wideCommandLine = WideFromUtf8(commandLine);
    const std::wstring folder = WidePath(streams.folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(WideFromUtf8(program).c_str(), wideCommandLine.data(), nullptr, nullptr,
                                        TRUE, console, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                                        &child);
    const DWORD startError = GetLastError();
    if (output)
        CloseHandle(output);
    CloseHandle(errors);
    if (!started)
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(startError));
    CloseHandle(child.hThread);
    return child;
}

// Its status once it has ended, or -1 when it had not after milliseconds
// and was ended.
int StatusOf(HANDLE process, DWORD milliseconds)
{
    int result = -1;
    if (WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0) {
        DWORD status = 0;
        GetExitCodeProcess(process, &status);
        result = static_cast<int>(status);
    } else {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
    return result;
}

ProgramResult Result(int status, const ProgramStreams& streams, const std::string& outputPath,
                     const std::string& errorsPath)
{
    ProgramResult result;
    result.status = status;
    if (streams.outputFile.empty() && !streams.noOutput)
        result.output = WithLineFeeds(ReadFile(outputPath));
    result.errors = WithLineFeeds(ReadFile(errorsPath));
    return result;
}

}  // namespace

// The captured streams are files in a folder of their own, read when the
// child has ended: no pipe can fill up and hold it.
ProgramResult RunProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams)
{
    TempDir capture;
    const std::string outputPath = streams.outputFile.empty() ? capture / "output.txt" : streams.outputFile;
    const PROCESS_INFORMATION child = Start(arguments, streams, outputPath, capture / "errors.txt", DETACHED_PROCESS);
    return Result(StatusOf(child.hProcess, INFINITE), streams, outputPath, capture / "errors.txt");
}

ConsoleProgram::ConsoleProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams)
    : process_(Start(arguments, streams, capture_ / "output.txt", capture_ / "errors.txt", 0).hProcess)
{
}

ConsoleProgram::~ConsoleProgram()
{
    if (process_)
        StatusOf(process_, 0);
}

bool ConsoleProgram::ConsoleHere() { return GetConsoleWindow() != nullptr; }

std::string ConsoleProgram::OutputSoFar() const { return WithLineFeeds(ReadFile(capture_ / "output.txt")); }

namespace {
BOOL WINAPI LetBy(DWORD) { return TRUE; }
}  // namespace

// The test itself lets Ctrl+C by meanwhile: a handler of its own, which
// the child does not inherit, where ignoring it would be inherited.
bool ConsoleProgram::PressCtrlC() const
{
    SetConsoleCtrlHandler(LetBy, TRUE);
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
}

ProgramResult ConsoleProgram::Wait()
{
    const int status = StatusOf(process_, 30000);
    process_ = nullptr;
    return Result(status, {}, capture_ / "output.txt", capture_ / "errors.txt");
}

}  // namespace rq::test
