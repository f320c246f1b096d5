#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "port/utf16.h"
#include "win32/form1.h"
#include "window_driver.h"

namespace rq::test {

// The native window behind a WindowDriver, which drives it as the user
// does: clicks on buttons, keys through the system's keyboard input to
// wherever the focus is, and the program's own message loop to deliver them.
// The window is made from the resources, as the program makes it.
struct WindowDriver::Toolkit {
    // The control of that designer name; the case fails without it.
    HWND Find(const std::string& name) const;
    HWND Edit1() const { return Find("Edit1"); }
    // The left button at a client point of a window.
    void MouseClick(HWND window, int x, int y) const;
    // Delivers what is waiting for this thread through the program's loop.
    void Pump() const;
    // The port field's list while it is open (the form's visible list box),
    // or nullptr; the port field's tooltip.
    HWND PortList() const;
    HWND ToolTipWindow() const;

    std::unique_ptr<TForm1> form;
};

// A message box of this thread that is still open, or nullptr.
HWND OpenBox();

// What a message box shows, as BoxWatch tells it. Works on a box of another
// process too, where it tells only that it has an icon ("an icon").
std::string DescribeBox(HWND box);

// Text in a code page: CP_UTF8 for messages, CP_ACP as narrow text goes.
std::string Encoded(const std::wstring& text, UINT codePage);
inline std::string Utf8(const std::wstring& text) { return Utf8FromWide(text); }
std::wstring Wide(const std::string& utf8);
std::wstring WindowText(HWND window);
RECT ScreenRectOf(HWND window);

}  // namespace rq::test
