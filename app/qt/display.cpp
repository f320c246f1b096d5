#include "qt/display.h"

#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace rq {

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The X server answers xcb_connect with its set-up, or the connection is
// marked as failed. The same library Qt's xcb plugin uses, so the same
// rules for the name and the authority file.
bool XServerAnswers(const std::string& name)
{
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The compositor listens on a local socket: a path, or a name in the
// runtime folder, as the Wayland client library finds it.
bool WaylandCompositorListens(const std::string& name, const std::string& runtimeFolder)
{
    if (name[0] != '/' && runtimeFolder.empty())
        return false;
    const std::string path = name[0] == '/' ? name : runtimeFolder + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool listens = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return listens;
}

}  // namespace

DisplaySetting DisplaySettingOf(int argc, const char* const argv[])
{
    DisplaySetting setting{Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
                           Variable("XDG_RUNTIME_DIR")};
    // Qt's own arguments win over the environment, as in Qt.
    for (int index = 1; index + 1 < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "-platform")
            setting.qtPlatform = argv[index + 1];
        else if (argument == "-display")
            setting.x11 = argv[index + 1];
    }
    return setting;
}

std::string DisplayProblem(const DisplaySetting& setting)
{
    if (!setting.qtPlatform.empty())
        return {};
    if (setting.x11.empty() && setting.wayland.empty())
        return "não há tela para abrir a janela (defina DISPLAY ou WAYLAND_DISPLAY)";
    if (!setting.wayland.empty() && WaylandCompositorListens(setting.wayland, setting.runtimeFolder))
        return {};
    if (!setting.x11.empty() && XServerAnswers(setting.x11))
        return {};
    std::string unreachable;
    if (!setting.wayland.empty())
        unreachable = "à tela " + setting.wayland + " (WAYLAND_DISPLAY)";
    if (!setting.x11.empty())
        unreachable += (unreachable.empty() ? "à tela " : " nem à tela ") + setting.x11 + " (DISPLAY)";
    return "não foi possível conectar " + unreachable;
}

}  // namespace rq
