#include "targets.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ftw.h>

namespace rq::test {

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return std::remove(path); }

const std::string syncMarker = "\x02<sync>\x03";

}  // namespace

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/rq4700-test.XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir()
{
    chmod(path_.c_str(), 0700);
    nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool Exists(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

int OpenDescriptorCount()
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        Fail("opendir /proc/self/fd");
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(dir);
    return count - 1;  // the listing's own descriptor
}

PseudoTerminal::PseudoTerminal()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        Fail("posix_openpt");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        Fail("ptsname_r");
    deviceName_ = name;
    terminal_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ < 0)
        Fail("open " + deviceName_);
}

PseudoTerminal::~PseudoTerminal()
{
    close(terminal_);
    close(master_);
}

std::string PseudoTerminal::Take()
{
    // The marker goes out with the terminal's current output settings; its
    // bytes have no LF, so they arrive unchanged either way.
    if (write(terminal_, syncMarker.data(), syncMarker.size()) != static_cast<ssize_t>(syncMarker.size()))
        Fail("write marker");
    std::string received;
    while (received.size() < syncMarker.size() ||
           received.compare(received.size() - syncMarker.size(), syncMarker.size(), syncMarker) != 0) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0)
            throw std::runtime_error("pseudo-terminal: marker never arrived");
        char chunk[512];
        const ssize_t count = read(master_, chunk, sizeof chunk);
        if (count <= 0)
            Fail("read master");
        received.append(chunk, static_cast<std::size_t>(count));
    }
    received.resize(received.size() - syncMarker.size());
    return received;
}

std::string PseudoTerminal::ReadAtLeast(std::size_t count)
{
    std::string received;
    while (received.size() < count) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 30000) <= 0)
            throw std::runtime_error("pseudo-terminal: " + std::to_string(count) + " bytes never arrived");
        char chunk[512];
        const ssize_t got = read(master_, chunk, sizeof chunk);
        if (got <= 0)
            Fail("read master");
        received.append(chunk, static_cast<std::size_t>(got));
    }
    return received;
}

void PseudoTerminal::SendFromTheOtherEnd(const std::string& bytes)
{
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        Fail("write master");
}

void PseudoTerminal::CloseMaster()
{
    close(master_);
    master_ = -1;
}

int RunInChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        Fail("fork");
    if (child == 0) {
        int result = 255;
        try {
            result = body();
        } catch (...) {
        }
        _exit(result);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            Fail("waitpid");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string AnswerFromChild(const std::function<std::string()>& body)
{
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0)
        Fail("pipe2");
    const int status = RunInChild([&] {
        close(answer[0]);
        const std::string text = body();
        return write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
    });
    close(answer[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(answer[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(answer[0]);
    return status == 0 ? text : "the child failed (status " + std::to_string(status) + "): " + text;
}

bool BecomeNobody()
{
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

}  // namespace rq::test
