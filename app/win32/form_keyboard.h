#pragma once

#include <vector>

#include <windows.h>

#include "win32/form_description.h"

namespace rq {

// The form's keys, the way a dialog takes them: Tab and Shift+Tab follow the
// tab order, and so do the arrows while a button has the focus; Enter clicks
// the focused button, as Space does, once per press however long the key is
// held; there is no default or cancel button, so Enter anywhere else and
// Escape do nothing. The field brought the focus by the keyboard has its
// whole text selected. The focus leaves with the window and comes back to
// the same control; the first time, to the first control in tab order.
class FormKeyboard {
public:
    FormKeyboard() = default;
    FormKeyboard(const FormKeyboard&) = delete;
    FormKeyboard& operator=(const FormKeyboard&) = delete;

    // The window, as soon as it exists.
    void Attach(HWND window) noexcept;
    // A control of the window, in the order they were made.
    void Add(HWND control, const DesignedControl& design);

    // Takes a key meant for the form before it is translated and dispatched.
    // True when the message was the form's; the loop then does nothing more
    // with it.
    bool TranslateKey(const MSG& message);
    // The window activated or deactivated (WM_ACTIVATE's state).
    void Activate(WPARAM state);

private:
    struct Control {
        HWND handle;
        ControlKind kind;
    };
    struct TabStop {
        int order;
        HWND handle;
    };

    const Control* Find(HWND handle) const noexcept;
    HWND NextInTabOrder(HWND from, bool backward) const;
    void MoveFocus(HWND to);

    HWND window_ = nullptr;
    std::vector<Control> controls_;
    std::vector<TabStop> tabOrder_;  // by order, then as made
    HWND focusWhenInactive_ = nullptr;
};

}  // namespace rq
