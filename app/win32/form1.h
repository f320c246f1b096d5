#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "port_help/present_ports.h"
#include "win32/form_description.h"
#include "win32/form_keyboard.h"
#include "win32/form_scale.h"

namespace rq {

class PortSuggestions;
class PortToolTip;

// The program's one window, made from its stored description (resource
// FORM1, form1.rc): the port field and the six buttons, each running its
// printer action on the port named in the field. An error leaving a handler
// ends in the error box, with what the system tells of the port beneath its
// first line; no exception leaves the window procedure. The field suggests
// the ports that lookup finds (port_suggestions.h) and shows its whole name,
// and the device it reaches, as its tooltip. It scales to its monitor's
// density (form_scale.h).
//
// Keys the way the form wants them (the port list's, then Tab, arrows on a
// button, Enter, Escape; form_keyboard.h) are the message loop's to hand over
// first, as to a dialog: TranslateKey.
class TForm1 {
public:
    // Makes the window and its controls from instance's resources, hidden;
    // owned by owner (the application's window) when there is one.
    explicit TForm1(HINSTANCE instance, HWND owner = nullptr, PortLookup lookup = PresentPorts);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const noexcept { return window_; }
    // The control of that designer name, or nullptr.
    HWND Control(std::wstring_view name) const noexcept;

    // Shows the window as the starting process asks (ShowWindow's command).
    void Show(int showCommand);

    // Takes a key meant for the form before it is translated and dispatched:
    // the port list's keys, Tab and Shift+Tab, the arrows on a button, Enter,
    // Escape. True when the message was the form's; the loop then does
    // nothing more with it.
    bool TranslateKey(const MSG& message);

private:
    struct Child {
        const DesignedControl* design;
        HWND handle;
        void (TForm1::*click)();
    };

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    std::string PortName() const;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls(HINSTANCE instance);
    void FieldCommand(WORD notification);
    void ClosePortList();

    FormDescription design_;
    PortLookup lookup_;
    HWND window_ = nullptr;
    std::vector<Child> controls_;  // as designed, in their stored order
    FormScale scale_;
    FormKeyboard keyboard_;
    std::unique_ptr<PortSuggestions> suggestions_;
    std::unique_ptr<PortToolTip> toolTip_;
    bool quitOnDestroy_ = true;  // false when the destructor destroys the window
};

}  // namespace rq
