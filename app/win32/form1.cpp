#include "win32/form1.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include <commctrl.h>

#include "printer/commands.h"
#include "printer/test_receipt.h"
#include "win32/application.h"

namespace rq {

namespace {

constexpr wchar_t FormClassName[] = L"TForm1";
constexpr int FirstControlId = 100;
constexpr int DesignDpi = 96;
constexpr int ScrollLine = 8;  // design pixels a scroll-bar arrow moves

// GetDpiForWindow came with Windows 10; before it, one density for all.
UINT DpiOf(HWND window)
{
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow)
        return getDpiForWindow(window);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

const wchar_t* ClassOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label: return L"Static";
    case ControlKind::PushButton: return L"Button";
    case ControlKind::Edit: return L"Edit";
    }
    return L"Static";
}

DWORD StyleOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label: return SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    // Never BS_DEFPUSHBUTTON: the form has no default button.
    case ControlKind::PushButton: return BS_PUSHBUTTON | WS_TABSTOP;
    case ControlKind::Edit: return ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
    }
    return 0;
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    // Shared: loaded once however often a form is made, never destroyed.
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = FormClassName;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("cannot register the window class: error " + std::to_string(GetLastError()));
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, HWND owner) : design_(LoadFormDescription(instance, L"FORM1"))
{
    // The controls of version 6, which the manifest asks for.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterFormClass(instance, &TForm1::WindowProcedure);
    // The position is the screen's, as designed; the size follows the density.
    CreateWindowExW(0, FormClassName, design_.caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                    design_.left, design_.top, design_.width, design_.height, owner, nullptr, instance, this);
    if (!window_)
        throw std::runtime_error("cannot make the window: error " + std::to_string(GetLastError()));
    try {
        dpi_ = DpiOf(window_);
        if (dpi_ != DesignDpi)
            SetWindowPos(window_, nullptr, 0, 0, Scaled(design_.width), Scaled(design_.height),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CreateControls(instance);
        ApplyDpi(dpi_);
    } catch (...) {
        quitOnDestroy_ = false;
        DestroyWindow(window_);
        throw;
    }
}

TForm1::~TForm1()
{
    if (window_) {
        quitOnDestroy_ = false;
        DestroyWindow(window_);
    }
}

HWND TForm1::Control(std::wstring_view name) const noexcept
{
    for (const Placed& control : controls_) {
        if (control.design.name == name)
            return control.handle;
    }
    return nullptr;
}

void TForm1::Show(int showCommand)
{
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

void TForm1::CreateControls(HINSTANCE instance)
{
    const std::pair<const wchar_t*, void (TForm1::*)()> clicks[] = {
        {L"Button1", &TForm1::Button1Click}, {L"Button2", &TForm1::Button2Click},
        {L"Button3", &TForm1::Button3Click}, {L"Button4", &TForm1::Button4Click},
        {L"Button5", &TForm1::Button5Click}, {L"Button6", &TForm1::Button6Click},
    };
    int id = FirstControlId;
    for (const DesignedControl& design : design_.controls) {
        const DWORD extendedStyle = design.kind == ControlKind::Edit ? WS_EX_CLIENTEDGE : 0;
        HWND handle = CreateWindowExW(extendedStyle, ClassOf(design.kind), design.text.c_str(),
                                      WS_CHILD | WS_VISIBLE | StyleOf(design.kind), 0, 0, 0, 0, window_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
        if (!handle)
            throw std::runtime_error("cannot make a control: error " + std::to_string(GetLastError()));
        Placed placed{design, handle, {}, nullptr};
        for (const auto& [name, click] : clicks) {
            if (design.name == name)
                placed.click = click;
        }
        controls_.push_back(std::move(placed));
        // The field takes any length; the channel has a limit of its own.
        if (design.kind == ControlKind::Edit)
            SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
    }
    std::vector<const Placed*> focusable;
    for (const Placed& control : controls_) {
        if (control.design.tabOrder >= 0)
            focusable.push_back(&control);
    }
    std::stable_sort(focusable.begin(), focusable.end(), [](const Placed* a, const Placed* b) {
        return a->design.tabOrder < b->design.tabOrder;
    });
    for (const Placed* control : focusable)
        tabOrder_.push_back(control->handle);
}

int TForm1::Scaled(int designPixels) const noexcept
{
    return MulDiv(designPixels, static_cast<int>(dpi_), DesignDpi);
}

HFONT TForm1::FontFor(const DesignedControl& control)
{
    const std::pair<int, bool> key{control.fontHeight, control.bold};
    for (const auto& [fontKey, font] : fonts_) {
        if (fontKey == key)
            return font.get();
    }
    // Negative: a character height. Where the system has no such face, the
    // font mapper takes a proportional sans-serif one in its place.
    HFONT font = CreateFontW(-Scaled(control.fontHeight), 0, 0, 0, control.bold ? FW_BOLD : FW_NORMAL, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, design_.fontName.c_str());
    if (!font)
        throw std::runtime_error("cannot make the form's font");
    fonts_.emplace_back(key, Font(font));
    return font;
}

void TForm1::ApplyDpi(UINT dpi)
{
    dpi_ = dpi;
    // The controls let go of the old fonts before they are deleted.
    std::vector<std::pair<std::pair<int, bool>, Font>> oldFonts = std::move(fonts_);
    fonts_.clear();
    extent_ = {};
    HDC dc = GetDC(window_);
    for (Placed& control : controls_) {
        HFONT font = FontFor(control.design);
        SendMessageW(control.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (control.design.kind == ControlKind::Label) {
            // A label is as large as its text.
            HGDIOBJ previous = SelectObject(dc, font);
            RECT text{};
            DrawTextW(dc, control.design.text.c_str(), static_cast<int>(control.design.text.size()), &text,
                      DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(dc, previous);
            control.size = {text.right - text.left, text.bottom - text.top};
        } else {
            control.size = {Scaled(control.design.width), Scaled(control.design.height)};
        }
        extent_.cx = std::max(extent_.cx, Scaled(control.design.left) + control.size.cx);
        extent_.cy = std::max(extent_.cy, Scaled(control.design.top) + control.size.cy);
    }
    ReleaseDC(window_, dc);
    Layout();
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, TRUE);
}

// Every control where it was designed, less what the window is scrolled by.
void TForm1::Layout()
{
    for (const Placed& control : controls_) {
        SetWindowPos(control.handle, nullptr, Scaled(control.design.left) - scroll_.x,
                     Scaled(control.design.top) - scroll_.y, control.size.cx, control.size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TForm1::UpdateScrollBars()
{
    // A bar that comes or goes changes the client area, and with it WM_SIZE
    // brings us back here: that round is left to the loop below.
    if (updatingScrollBars_)
        return;
    updatingScrollBars_ = true;
    RECT client{};
    for (int round = 0; round < 3; ++round) {
        GetClientRect(window_, &client);
        for (const auto& [bar, contents, page] : {std::tuple{SB_HORZ, extent_.cx, client.right},
                                                  std::tuple{SB_VERT, extent_.cy, client.bottom}}) {
            SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, contents - 1, static_cast<UINT>(page), 0, 0};
            SetScrollInfo(window_, bar, &info, TRUE);
        }
        RECT after{};
        GetClientRect(window_, &after);
        if (after.right == client.right && after.bottom == client.bottom)
            break;
    }
    updatingScrollBars_ = false;
    // A larger window may have cut the scrolled distance.
    const POINT position{GetScrollPos(window_, SB_HORZ), GetScrollPos(window_, SB_VERT)};
    if (position.x != scroll_.x || position.y != scroll_.y) {
        scroll_ = position;
        Layout();
        InvalidateRect(window_, nullptr, TRUE);
    }
}

void TForm1::Scroll(int bar, WORD request)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window_, bar, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP: position -= Scaled(ScrollLine); break;
    case SB_LINEDOWN: position += Scaled(ScrollLine); break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(window_, bar, &info, TRUE);
    (bar == SB_HORZ ? scroll_.x : scroll_.y) = GetScrollPos(window_, bar);
    Layout();
    InvalidateRect(window_, nullptr, TRUE);
}

const TForm1::Placed* TForm1::PlacedOf(HWND handle) const noexcept
{
    for (const Placed& control : controls_) {
        if (control.handle == handle)
            return &control;
    }
    return nullptr;
}

HWND TForm1::NextInTabOrder(HWND from, bool backward) const
{
    const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
    if (count == 0)
        return nullptr;
    const auto found = std::find(tabOrder_.begin(), tabOrder_.end(), from);
    std::ptrdiff_t index = found == tabOrder_.end() ? (backward ? 0 : -1) : found - tabOrder_.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        index = (index + (backward ? count - 1 : 1)) % count;
        HWND candidate = tabOrder_[static_cast<std::size_t>(index)];
        if (IsWindowVisible(candidate) && IsWindowEnabled(candidate))
            return candidate;
    }
    return nullptr;
}

// The focus as the keyboard moves it: the field comes with its whole text
// selected, as a dialog gives it.
void TForm1::MoveFocus(HWND to)
{
    if (!to)
        return;
    SetFocus(to);
    const Placed* control = PlacedOf(to);
    if (control && control->design.kind == ControlKind::Edit)
        SendMessageW(to, EM_SETSEL, 0, -1);
}

bool TForm1::TranslateKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || !window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    HWND focus = GetFocus();
    const Placed* control = PlacedOf(focus);
    const bool onButton = control && control->design.kind == ControlKind::PushButton;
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
        // Enter clicks the focused button, as Space does; there is no
        // default button, so Enter anywhere else does nothing.
        if (onButton)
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
void TForm1::Activate(WPARAM state)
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

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    // The boundary with the system: an error of a handler, or of anything
    // else done for a message, ends in the error box and goes no further.
    LRESULT result = 0;
    CallHandler([&] { result = form->HandleMessage(message, wParam, lParam); });
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
    }
    return result;
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            const Placed* control = PlacedOf(reinterpret_cast<HWND>(lParam));
            if (control && control->click)
                (this->*control->click)();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        Activate(wParam);
        return 0;
    case WM_SETFOCUS:
        // The window itself takes no keys: the focus goes on to a control.
        Activate(MAKEWPARAM(WA_ACTIVE, 0));
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            UpdateScrollBars();
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (!lParam) {
            Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        // The size the system proposes for the new density, and everything
        // in the window scaled to it.
        ApplyDpi(HIWORD(wParam));
        const RECT& proposed = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
                     proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SYSCOMMAND:
        // Minimised, the form goes with its owner (the application's
        // window), whose task bar button stays and brings it back.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && GetWindow(window_, GW_OWNER)) {
            ShowWindow(GetWindow(window_, GW_OWNER), SW_MINIMIZE);
            return 0;
        }
        break;
    case WM_DESTROY:
        // Closed by the user: the message loop, and the program, end.
        if (quitOnDestroy_)
            PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// The field's text as typed, in the system's narrow code page.
std::string TForm1::PortName() const
{
    HWND field = Control(L"Edit1");
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TForm1::Button1Click() { PrintTestReceipt(PortName()); }
void TForm1::Button2Click() { SendBeep(PortName()); }
void TForm1::Button3Click() { SendFeed(PortName()); }
void TForm1::Button4Click() { SendCut(PortName()); }
void TForm1::Button5Click() { SendDrawerPulse(PortName()); }
void TForm1::Button6Click() { SendSelfTest(PortName()); }

}  // namespace rq
