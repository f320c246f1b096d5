#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "print_service.h"

extern char** environ;

namespace rq::test {

std::string SystemPath(const std::string& path) { return path; }

int RunCupsProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::string file = "/usr/sbin/" + program;
    std::vector<char*> argv{const_cast<char*>(file.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, file.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace rq::test
