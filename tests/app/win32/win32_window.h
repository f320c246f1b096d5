#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "port_help/present_ports.h"
#include "win32/form1.h"
#include "window_driver.h"

namespace rq::test {

// Drives the native window as the user does: clicks on buttons, keys
// through the system's keyboard input to wherever the focus is, and the
// program's own message loop to deliver them.
class Win32Window : public WindowDriver {
public:
    // From the resources, as the program makes it.
    void Start(PortLookup lookup) override;
    void Close() override { form.reset(); }
    bool Active() const override;
    bool Visible() const override { return form && IsWindowVisible(form->Handle()); }

    void SetField(const std::string& text) override;
    void SetFieldUtf16(const std::u16string& text) override;
    std::u16string FieldUtf16() const override;
    std::string FieldSelection() const override;
    void SelectInField(int start, int end) override;

    void Click(const std::string& name) override;
    void ClickField(int x) override;
    void Focus(const std::string& name) override;
    std::string FocusName() const override;

    void Press(Key key) override;
    // A key-down for the press and one for each repeat (the system marks
    // those as the key having been down already), then the key-up.
    void Hold(Key key, int repeats) override;
    void Type(const std::string& text) override;
    void DeliverWaiting() override { Pump(); }

    std::unique_ptr<BoxWatch> WatchForBox() override;
    bool BoxOpen() const override;
    std::string Title() const override;
    std::string TitleFor(const std::string& programFile) const override;

    bool PortListOpen() const override { return PortList() != nullptr; }
    std::vector<std::string> PortListLines() const override;
    std::string PortListCurrent() const override;
    ScreenRect PortListPlace() const override;
    ScreenRect FieldPlace() const override;
    ScreenRect ScreenRoom() const override;
    bool PortListShowsWholeLines() const override;
    void PointAtPortLine(int row) override;
    void ClickPortLine(int row) override;
    void ClickForm() override;
    void MoveForm(int right) override;
    bool MenuHasTheKeys() const override;
    std::string ToolTip() const override;

    std::multiset<std::string> HeldOpen() const override;
    std::unique_ptr<Recorder> MakeRecorder() const override;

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

// The native window a case's driver drives.
Win32Window& Win32WindowOf(WindowDriver& driver);

// A message box of this thread that is still open, or nullptr.
HWND OpenBox();

// What a message box shows, as BoxWatch tells it. Works on a box of another
// process too, where it tells only that it has an icon ("an icon").
std::string DescribeBox(HWND box);

// Text in a code page: CP_UTF8 for messages, CP_ACP as narrow text goes.
std::string Encoded(const std::wstring& text, UINT codePage);
inline std::string Utf8(const std::wstring& text) { return Encoded(text, CP_UTF8); }
std::wstring Wide(const std::string& utf8);
std::wstring WindowText(HWND window);
RECT ScreenRectOf(HWND window);

}  // namespace rq::test
