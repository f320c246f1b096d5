#include "win32/form_keyboard.h"

#include <algorithm>

namespace rq {

void FormKeyboard::Attach(HWND window) noexcept { window_ = window; }

void FormKeyboard::Add(HWND control, const DesignedControl& design)
{
    controls_.push_back({control, design.kind});
    if (design.tabOrder < 0)
        return;
    const auto after = std::upper_bound(tabOrder_.begin(), tabOrder_.end(), design.tabOrder,
                                        [](int order, const TabStop& stop) { return order < stop.order; });
    tabOrder_.insert(after, {design.tabOrder, control});
}

const FormKeyboard::Control* FormKeyboard::Find(HWND handle) const noexcept
{
    for (const Control& control : controls_) {
        if (control.handle == handle)
            return &control;
    }
    return nullptr;
}

HWND FormKeyboard::NextInTabOrder(HWND from, bool backward) const
{
    const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
    if (count == 0)
        return nullptr;
    const auto found = std::find_if(tabOrder_.begin(), tabOrder_.end(),
                                    [from](const TabStop& stop) { return stop.handle == from; });
    std::ptrdiff_t index = found == tabOrder_.end() ? (backward ? 0 : -1) : found - tabOrder_.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        index = (index + (backward ? count - 1 : 1)) % count;
        HWND candidate = tabOrder_[static_cast<std::size_t>(index)].handle;
        if (IsWindowVisible(candidate) && IsWindowEnabled(candidate))
            return candidate;
    }
    return nullptr;
}

// The focus as the keyboard moves it: the field comes with its whole text
// selected, as a dialog gives it.
void FormKeyboard::MoveFocus(HWND to)
{
    if (!to)
        return;
    SetFocus(to);
    const Control* control = Find(to);
    if (control && control->kind == ControlKind::Edit)
        SendMessageW(to, EM_SETSEL, 0, -1);
}

bool FormKeyboard::TranslateKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || !window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    HWND focus = GetFocus();
    const Control* control = Find(focus);
    const bool onButton = control && control->kind == ControlKind::PushButton;
    switch (message.wParam) {
    case VK_TAB:
        MoveFocus(NextInTabOrder(focus, GetKeyState(VK_SHIFT) < 0));
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (!onButton)
            return false;
        MoveFocus(NextInTabOrder(focus, message.wParam == VK_LEFT || message.wParam == VK_UP));
        return true;
    case VK_RETURN:
        // Enter clicks the focused button, as Space does, once per press:
        // the system's repeats of a held key (the key was down already,
        // bit 30) click nothing, for a cutter or a cash drawer must not run
        // again for as long as the key stays down. There is no default
        // button, so Enter anywhere else does nothing.
        if (onButton && !(message.lParam & (LPARAM{1} << 30)))
            SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                         reinterpret_cast<LPARAM>(focus));
        return true;
    case VK_ESCAPE:
        return true;  // no cancel button either
    default:
        return false;
    }
}

// The focus leaves with the window and comes back to the same control; the
// first time, to the first control in tab order.
void FormKeyboard::Activate(WPARAM state)
{
    if (LOWORD(state) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus))
            focusWhenInactive_ = focus;
        return;
    }
    if (HIWORD(state))  // minimised
        return;
    HWND target = focusWhenInactive_ && IsChild(window_, focusWhenInactive_) ? focusWhenInactive_
                                                                             : NextInTabOrder(nullptr, false);
    if (target)
        SetFocus(target);
}

}  // namespace rq
