#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "qt/display.h"
#include "targets.h"
#include "x_displays.h"

namespace rq::test {
namespace {

// A socket that listens as a compositor's does; nothing is ever accepted.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
    }
    ~ListeningSocket() { close(fd_); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

private:
    int fd_ = -1;
};

TEST(Display, NamedQtPlatformIsLeftToQt)
{
    EXPECT_EQ(DisplayProblem({"offscreen", "", "", ""}), "");
    EXPECT_EQ(DisplayProblem({"xcb", UnusedXDisplay(), "", ""}), "");
}

TEST(Display, WaylandSocketThatListensWillDo)
{
    TempDir runtime;
    ListeningSocket compositor(runtime / "wayland-7");
    EXPECT_EQ(DisplayProblem({"", "", "wayland-7", runtime.Path()}), "");
    EXPECT_EQ(DisplayProblem({"", UnusedXDisplay(), runtime / "wayland-7", ""}), "");
}

TEST(Display, WaylandSocketThatIsNotThereIsNamed)
{
    TempDir runtime;
    const std::string problem = "não foi possível conectar à tela wayland-7 (WAYLAND_DISPLAY)";
    EXPECT_EQ(DisplayProblem({"", "", "wayland-7", runtime.Path()}), problem);
    // A name needs the runtime folder to be found in.
    ListeningSocket compositor(runtime / "wayland-7");
    EXPECT_EQ(DisplayProblem({"", "", "wayland-7", ""}), problem);
    // A socket file whose listener has gone.
    const std::string gone = runtime / "gone";
    { ListeningSocket closed(gone); }
    EXPECT_EQ(DisplayProblem({"", "", gone, ""}), "não foi possível conectar à tela " + gone + " (WAYLAND_DISPLAY)");
}

TEST(Display, XServerThatAnswersWillDo)
{
    VirtualXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb (apt-get install xvfb)";
    EXPECT_EQ(DisplayProblem({"", server.Display(), "", ""}), "");
    // Qt goes on to X when no compositor listens.
    TempDir runtime;
    EXPECT_EQ(DisplayProblem({"", server.Display(), "wayland-7", runtime.Path()}), "");
}

TEST(Display, XDisplayThatDoesNotAnswerIsNamed)
{
    const std::string display = UnusedXDisplay();
    EXPECT_EQ(DisplayProblem({"", display, "", ""}), "não foi possível conectar à tela " + display + " (DISPLAY)");
    EXPECT_EQ(DisplayProblem({"", "not a display name", "", ""}),
              "não foi possível conectar à tela not a display name (DISPLAY)");
}

TEST(Display, NothingNamedSaysWhatToSet)
{
    EXPECT_EQ(DisplayProblem({"", "", "", "/run/user/1000"}),
              "não há tela para abrir a janela (defina DISPLAY ou WAYLAND_DISPLAY)");
}

TEST(Display, QtArgumentsWinOverTheEnvironment)
{
    const char* const arguments[] = {"rq4700-teste", "-platform", "minimal", "-display", ":7", nullptr};
    const DisplaySetting setting = DisplaySettingOf(5, arguments);
    EXPECT_EQ(setting.qtPlatform, "minimal");
    EXPECT_EQ(setting.x11, ":7");
    // An option at the end, with no value, is Qt's to refuse.
    const char* const unfinished[] = {"rq4700-teste", "-display", nullptr};
    EXPECT_EQ(DisplaySettingOf(2, unfinished).x11, DisplaySettingOf(1, unfinished).x11);
}

}  // namespace
}  // namespace rq::test
