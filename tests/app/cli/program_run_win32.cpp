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

}  // namespace

// The captured streams are files in a folder of their own, read when the
// child has ended: no pipe can fill up and hold it.
ProgramResult RunProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams)
{
    TempDir capture;
    const std::string outputPath = streams.outputFile.empty() ? capture / "output.txt" : streams.outputFile;
    const HANDLE output = streams.noOutput ? nullptr : Inheritable(outputPath);
    const HANDLE errors = Inheritable(capture / "errors.txt");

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
    const BOOL started = CreateProcessW(WideFromUtf8(program).c_str(), wideCommandLine.data(), nullptr,
                                        nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &child);
    const DWORD startError = GetLastError();
    if (output)
        CloseHandle(output);
    CloseHandle(errors);
    if (!started)
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(startError));

    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    ProgramResult result;
    result.status = static_cast<int>(status);
    if (streams.outputFile.empty() && !streams.noOutput)
        result.output = WithLineFeeds(ReadFile(outputPath));
    result.errors = WithLineFeeds(ReadFile(capture / "errors.txt"));
    return result;
}

}  // namespace rq::test
