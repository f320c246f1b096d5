#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program_run.h"

namespace rq::test {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// In the child, between fork and exec: no allocation, only calls that are
// safe there while other threads of the test may hold locks.
[[noreturn]] void StartChild(char* const argv[], char* const envp[], const ProgramStreams& streams, int output,
                             int errors)
{
    if (!streams.folder.empty() && chdir(streams.folder.c_str()) != 0)
        _exit(120);
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0)
        _exit(121);
    if (streams.noOutput)
        close(STDOUT_FILENO);
    else if (dup2(output, STDOUT_FILENO) < 0)
        _exit(122);
    if (dup2(errors, STDERR_FILENO) < 0)
        _exit(123);
    if (streams.ignoredSignal != 0)
        signal(streams.ignoredSignal, SIG_IGN);
    if (streams.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(streams.fileSizeLimit), static_cast<rlim_t>(streams.fileSizeLimit)};
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(124);
    }
    execve(argv[0], argv, envp);
    _exit(125);
}

// False when the pipes were still open after milliseconds (-1: no limit).
bool ReadUntilClosed(int outputPipe, int errorPipe, ProgramResult& result, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    pollfd pipes[2] = {{outputPipe, POLLIN, 0}, {errorPipe, POLLIN, 0}};
    std::string* texts[2] = {&result.output, &result.errors};
    int open = (outputPipe >= 0) + (errorPipe >= 0);
    while (open > 0) {
        int wait = -1;
        if (milliseconds >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            wait = static_cast<int>(left.count());
        }
        if (poll(pipes, 2, wait) < 0) {
            if (errno == EINTR)
                continue;
            Fail("poll");
        }
        for (int index = 0; index < 2; ++index) {
            if (pipes[index].fd < 0 || pipes[index].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t count = read(pipes[index].fd, chunk, sizeof chunk);
            if (count > 0) {
                texts[index]->append(chunk, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                close(pipes[index].fd);
                pipes[index].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// A pipe whose child end is given to the child; -1 for both when not wanted.
void MakePipe(bool wanted, int ends[2])
{
    ends[0] = ends[1] = -1;
    if (wanted && pipe2(ends, O_CLOEXEC) != 0)
        Fail("pipe2");
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams)
{
    int outputPipe[2];
    int errorPipe[2];
    MakePipe(streams.outputFile.empty() && !streams.noOutput, outputPipe);
    MakePipe(streams.errorDevice.empty(), errorPipe);
    int output = outputPipe[1];
    if (!streams.outputFile.empty() &&
        (output = open(streams.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) < 0)
        Fail("open " + streams.outputFile);
    int errors = errorPipe[1];
    if (!streams.errorDevice.empty() &&
        (errors = open(streams.errorDevice.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0)
        Fail("open " + streams.errorDevice);

    std::string program = streams.shortNetworkLimit ? RQ_CLI_SHORT_LIMIT_PROGRAM : RQ_CLI_PROGRAM;
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(streams.environment);
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    child_ = fork();
    if (child_ < 0)
        Fail("fork");
    if (child_ == 0)
        StartChild(argv.data(), envp.data(), streams, output, errors);
    if (output >= 0)
        close(output);
    close(errors);
    outputPipe_ = outputPipe[0];
    errorPipe_ = errorPipe[0];
}

StartedProgram::~StartedProgram()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        Wait();
    }
}

char StartedProgram::State() const
{
    // "PID (NAME) S ...": the name may hold spaces and brackets, the state
    // follows the last ')'.
    std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

void StartedProgram::Signal(int number) const { kill(child_, number); }

ProgramResult StartedProgram::Wait(int patience)
{
    ProgramResult result;
    if (child_ <= 0)
        return result;
    if (!ReadUntilClosed(outputPipe_, errorPipe_, result, patience)) {
        kill(child_, SIGKILL);
        ReadUntilClosed(outputPipe_, errorPipe_, result, -1);
    }
    int status = 0;
    while (waitpid(child_, &status, 0) < 0) {
        if (errno != EINTR)
            Fail("waitpid");
    }
    child_ = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams)
{
    return StartedProgram(arguments, streams).Wait(-1);
}

}  // namespace rq::test
