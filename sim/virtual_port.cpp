#include "virtual_port.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace rq::sim {

namespace {

[[noreturn]] void Fail(const std::string& what, int error)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

}  // namespace

VirtualPort::VirtualPort()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        Fail("não foi possível criar o pseudoterminal", errno);
    try {
        if (grantpt(master_) != 0 || unlockpt(master_) != 0)
            Fail("não foi possível liberar o pseudoterminal", errno);
        char name[128];
        if (const int error = ptsname_r(master_, name, sizeof name))
            Fail("pseudoterminal sem nome", error);
        deviceName_ = name;
        // Held open for as long as we run: while no one else has the terminal
        // side open, as between two of the tool's actions, the master would
        // otherwise read EIO. No lock is taken, as the tool locks it itself.
        terminal_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_ < 0)
            Fail("não foi possível abrir " + deviceName_, errno);
        // Bytes must arrive as they were written, whoever writes them: no LF
        // to CR LF on output, no echo, nothing held back.
        termios settings{};
        if (tcgetattr(terminal_, &settings) != 0)
            Fail("não foi possível ler a configuração de " + deviceName_, errno);
        cfmakeraw(&settings);
        if (tcsetattr(terminal_, TCSANOW, &settings) != 0)
            Fail("não foi possível configurar " + deviceName_, errno);
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
            Fail("não foi possível configurar o pseudoterminal", errno);
    } catch (...) {
        if (terminal_ >= 0)
            close(terminal_);
        close(master_);
        throw;
    }
}

VirtualPort::~VirtualPort()
{
    close(terminal_);
    close(master_);
}

DeviceLink::DeviceLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target))
{
    if (symlink(target_.c_str(), path_.c_str()) != 0)
        Fail("não foi possível criar o link " + path_, errno);
}

DeviceLink::~DeviceLink()
{
    std::vector<char> leadsTo(target_.size() + 2);
    const ssize_t length = readlink(path_.c_str(), leadsTo.data(), leadsTo.size());
    if (length >= 0 && std::string(leadsTo.data(), static_cast<std::size_t>(length)) == target_)
        unlink(path_.c_str());
}

}  // namespace rq::sim
