// What of the port field's list and tooltip is the native window's alone:
// the tooltip as the system shows it, and the list made from the system's
// own lookup, which under Wine shows Wine's ports. The list's cases on a
// fixed table are ../window/port_list_cases.cpp.

#include <string>
#include <utility>

#include <windows.h>

#include <commctrl.h>

#include "system_ports.h"
#include "win32_window.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

using ToolTipTest = WindowTest;

// The tip as the pointer resting on the field shows it: its text, and how
// many lines tall it is.
TEST_F(ToolTipTest, ShowsItsLinesWhenThePointerRestsOnTheField)
{
    WindowDriver::Toolkit& native = window.Native();
    window.ClickField(4);
    POINT before{};
    GetCursorPos(&before);
    const RECT field = ScreenRectOf(native.Edit1());
    const auto shown = [&](const std::string& name) {
        window.SetField(name);
        SetCursorPos(before.x, before.y);
        native.Pump();
        SetCursorPos((field.left + field.right) / 2, (field.top + field.bottom) / 2);
        HWND tip = native.ToolTipWindow();
        for (int wait = 0; wait < 250 && !IsWindowVisible(tip); ++wait) {
            native.Pump();
            Sleep(20);
        }
        RECT place{};
        GetWindowRect(tip, &place);
        const std::string seen = IsWindowVisible(tip) ? Utf8(WindowText(tip)) : "(not shown)";
        SendMessageW(tip, TTM_POP, 0, 0);
        return std::make_pair(seen, place.bottom - place.top);
    };
    const auto [oneLine, oneHeight] = shown("recibo.bin");
    const auto [twoLines, twoHeight] = shown("NUL");
    SetCursorPos(before.x, before.y);
    EXPECT_EQ(oneLine, "recibo.bin");
    EXPECT_EQ(twoLines, "NUL\ncorresponde a \\Device\\Null neste sistema");
    EXPECT_GT(twoHeight, oneHeight + oneHeight / 3) << "the device on a line of its own";
}

// The form's own lookup is the system's: under Wine, the serial ports it maps
// and the devices of the Ports class set up here.
TEST(PortListOfTheSystem, ShowsThePortsThatWindowsKnows)
{
    const FakePortDevices devices;
    WindowDriver window;
    window.Start(PresentPorts);
    window.Focus("Edit1");
    window.SetField("COM7");
    window.Press(Key::Down);
    EXPECT_EQ(window.PortListLines(), devices.ExpectedLines());
    EXPECT_EQ(window.PortListCurrent(), "COM7 - USB Serial Port (FTDI)");
    window.Press(Key::Escape);
}

}  // namespace
}  // namespace rq::test
