#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "win32/form_description.h"

namespace rq {

// The program's one window, made from its stored description (resource
// FORM1, form1.rc): the port field and the six buttons, each running its
// printer action on the port named in the field. An error leaving a handler
// ends in the error box; no exception leaves the window procedure.
//
// Keys the way the form wants them (Tab, arrows on a button, Enter, Escape)
// are the message loop's to hand over first, as to a dialog: TranslateKey.
class TForm1 {
public:
    // Makes the window and its controls from instance's resources, hidden;
    // owned by owner (the application's window) when there is one.
    explicit TForm1(HINSTANCE instance, HWND owner = nullptr);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const noexcept { return window_; }
    // The control of that designer name, or nullptr.
    HWND Control(std::wstring_view name) const noexcept;

    // Shows the window as the starting process asks (ShowWindow's command).
    void Show(int showCommand);

    // Takes a key meant for the form before it is translated and dispatched:
    // Tab and Shift+Tab, the arrows on a button, Enter, Escape. True when the
    // message was the form's; the loop then does nothing more with it.
    bool TranslateKey(const MSG& message);

private:
    struct Placed {
        DesignedControl design;
        HWND handle;
        SIZE size;  // in device pixels; labels take the size of their text
        void (TForm1::*click)();
    };
    struct FontRelease {
        void operator()(HFONT font) const noexcept { DeleteObject(font); }
    };
    using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontRelease>;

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
    void ApplyDpi(UINT dpi);
    HFONT FontFor(const DesignedControl& control);
    int Scaled(int designPixels) const noexcept;
    void Layout();
    void UpdateScrollBars();
    void Scroll(int bar, WORD request);
    void Activate(WPARAM state);
    const Placed* PlacedOf(HWND handle) const noexcept;
    HWND NextInTabOrder(HWND from, bool backward) const;
    void MoveFocus(HWND to);

    FormDescription design_;
    HWND window_ = nullptr;
    std::vector<Placed> controls_;
    std::vector<HWND> tabOrder_;
    std::vector<std::pair<std::pair<int, bool>, Font>> fonts_;  // by height and boldness
    UINT dpi_ = 96;
    SIZE extent_{};  // the contents, in device pixels
    POINT scroll_{};
    bool updatingScrollBars_ = false;
    HWND focusWhenInactive_ = nullptr;
    bool quitOnDestroy_ = true;  // false when the destructor destroys the window
};

}  // namespace rq
