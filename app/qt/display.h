#pragma once

#include <string>

// Whether the window can open on the display the program was given, told
// before Qt starts: Qt's platform plugin ends the program with an abort when
// it cannot connect, and that cannot be caught.
namespace rq {

// What names the display.
struct DisplaySetting {
    std::string qtPlatform;     // QT_QPA_PLATFORM or -platform: Qt's own choice, not checked
    std::string x11;            // DISPLAY, or Qt's -display
    std::string wayland;        // WAYLAND_DISPLAY: a socket name or path
    std::string runtimeFolder;  // XDG_RUNTIME_DIR, where a Wayland socket name lives
};

// The setting of this process: its environment and its arguments for Qt.
DisplaySetting DisplaySettingOf(int argc, const char* const argv[]);

// Why the window cannot open, in one line of Portuguese; empty when a Qt
// platform is named, or when the Wayland compositor or the X server named
// accepts a connection (Qt tries Wayland first, then X).
std::string DisplayProblem(const DisplaySetting& setting);

}  // namespace rq
