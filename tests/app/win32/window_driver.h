#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "port_help/present_ports.h"
#include "win32/form1.h"

namespace rq::test {

// Drives the program's window as the user does: clicks on buttons, keys
// through the system's keyboard input to wherever the focus is, and the
// program's own message loop to deliver them.
class WindowDriver {
public:
    // A fresh window from the resources, shown and made active, as the
    // program starts it, with lookup for the ports present.
    void Start();
    bool Active() const;

    // The control of that designer name; the test fails without it.
    HWND Find(const wchar_t* name) const;
    HWND Find(const std::string& name) const;
    HWND Edit1() const { return Find(L"Edit1"); }

    // The field's text, in the system's narrow code page.
    void SetField(const std::string& text) const;
    std::string Field() const;

    void Click(const wchar_t* name) const;                    // as the mouse clicks a button
    void Click(const std::string& name) const;
    void MouseClick(HWND control, int x, int y) const;        // the left button at a client point
    void Press(WORD key, bool shift = false, bool extended = false) const;  // down and up
    void PressWithAlt(WORD key, bool extended = false) const;
    // The key held down while the system repeats it: a key-down for the
    // press and one for each repeat (the system marks those as the key
    // having been down already), then the key-up.
    void Hold(WORD key, int repeats, bool extended = false) const;
    void Type(const std::wstring& text) const;               // each character as typed
    // The designer name of the control that has the focus, or "(none)".
    std::string FocusName() const;

    // Delivers what is waiting for this thread through the program's loop.
    void Pump() const;

    // A failing click, made from the keyboard on Guilhotina with field as the
    // port, and what followed: the error box (see ErrorBoxWatch), where the
    // focus went back, whether Feed to feedPath works at once, and how many
    // handles the click left open.
    std::string ErrorRound(const std::string& field, const std::string& feedPath);

    // The port field's list while it is open (the form's visible list box),
    // or nullptr; its lines; the current one, or "(none)".
    HWND PortList() const;
    std::vector<std::string> PortListLines() const;
    std::string PortListCurrent() const;
    // The port field's tooltip, and the text it has for the field.
    HWND ToolTipWindow() const;
    std::string ToolTip() const;

    std::unique_ptr<TForm1> form;
    PortLookup lookup = PresentPorts;
};

// What the error box showed, read from the box itself while it is open, then
// closed with its button: "text|caption|icon|buttons|owner", then "|detail"
// when it has lines beneath the first (after a blank line), or "no box".
// The box is found when it becomes active (a CBT hook on this thread) and
// read from a timer that its own message loop runs.
class ErrorBoxWatch {
public:
    ErrorBoxWatch();
    ~ErrorBoxWatch();
    ErrorBoxWatch(const ErrorBoxWatch&) = delete;
    ErrorBoxWatch& operator=(const ErrorBoxWatch&) = delete;

    const std::string& Seen() const { return seen_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK Read(HWND, UINT, UINT_PTR timer, DWORD);

    HHOOK hook_ = nullptr;
    HWND box_ = nullptr;
    std::string seen_ = "no box";
};

// A message box of this thread that is still open, or nullptr.
HWND OpenBox();

// What a message box shows: "text|caption|icon|buttons|owner[|detail]".
// Works on a box of another process too, where it tells only that it has an
// icon.
std::string DescribeBox(HWND box);

// Text in a code page: CP_UTF8 for messages, CP_ACP as narrow text goes.
std::string Encoded(const std::wstring& text, UINT codePage);
inline std::string Utf8(const std::wstring& text) { return Encoded(text, CP_UTF8); }
std::wstring Wide(const std::string& utf8);
std::wstring WindowText(HWND window);

}  // namespace rq::test
