#include "win32/form1.h"

#include <stdexcept>
#include <string>
#include <utility>

#include <commctrl.h>

#include "port_help/port_diagnosis.h"
#include "printer/commands.h"
#include "printer/test_receipt.h"
#include "port/utf16.h"
#include "win32/application.h"
#include "win32/port_suggestions.h"
#include "win32/port_tool_tip.h"
#include "win32/resources.h"

namespace rq {

namespace {

constexpr wchar_t FormClassName[] = L"TForm1";
constexpr int FirstControlId = 100;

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
    const wchar_t* icon = RQ_RESOURCE_NAME(RQ_MAINICON);
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance, icon, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, icon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = FormClassName;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("cannot register the window class: error " + std::to_string(GetLastError()));
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, HWND owner, PortLookup lookup)
    : design_(LoadFormDescription(instance, RQ_RESOURCE_NAME(RQ_FORM1))),
      lookup_(std::move(lookup)),
      scale_(design_.fontName)
{
    // The controls of version 6, which the manifest asks for, tooltips too.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterFormClass(instance, &TForm1::WindowProcedure);
    // The position is the screen's, as designed; the size follows the density.
    CreateWindowExW(0, FormClassName, design_.caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                    design_.left, design_.top, design_.width, design_.height, owner, nullptr, instance, this);
    if (!window_)
        throw std::runtime_error("cannot make the window: error " + std::to_string(GetLastError()));
    try {
        scale_.Start(design_.width, design_.height);
        CreateControls(instance);
        scale_.Apply();
        HWND field = Control(L"Edit1");
        suggestions_ = std::make_unique<PortSuggestions>(window_, field, lookup_);
        toolTip_ = std::make_unique<PortToolTip>(window_, field);
        toolTip_->Update(PortName());
    } catch (...) {
        quitOnDestroy_ = false;
        DestroyWindow(window_);
        throw;
    }
}

// The list and the tooltip go with the window that owns them.
TForm1::~TForm1()
{
    if (window_) {
        quitOnDestroy_ = false;
        DestroyWindow(window_);
    }
}

HWND TForm1::Control(std::wstring_view name) const noexcept
{
    for (const Child& control : controls_) {
        if (control.design->name == name)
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
        Child child{&design, handle, nullptr};
        for (const auto& [name, click] : clicks) {
            if (design.name == name)
                child.click = click;
        }
        controls_.push_back(child);
        scale_.Add(handle, design);
        keyboard_.Add(handle, design);
        // The field takes any length; the channel has a limit of its own.
        if (design.kind == ControlKind::Edit)
            SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
    }
}

bool TForm1::TranslateKey(const MSG& message)
{
    return window_ && ((suggestions_ && suggestions_->TranslateKey(message)) || keyboard_.TranslateKey(message));
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        form->scale_.Attach(window);
        form->keyboard_.Attach(window);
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
            // The detail is asked after the failure, of the facts it carries.
            const auto detail = [this](const EInOutError& error) { return PortDiagnosis(error, lookup_); };
            for (const Child& control : controls_) {
                if (control.handle != reinterpret_cast<HWND>(lParam))
                    continue;
                if (control.click)
                    CallHandler([&] { (this->*control.click)(); }, detail);
                break;
            }
            return 0;
        }
        if (lParam && reinterpret_cast<HWND>(lParam) == Control(L"Edit1")) {
            FieldCommand(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            ClosePortList();
        keyboard_.Activate(wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_MOVE:
        // A click elsewhere on the form, or the form moving, closes the list.
        ClosePortList();
        break;
    case WM_SETFOCUS:
        // The window itself takes no keys: the focus goes on to a control.
        keyboard_.Activate(MAKEWPARAM(WA_ACTIVE, 0));
        return 0;
    case WM_SIZE:
        ClosePortList();
        if (wParam != SIZE_MINIMIZED)
            scale_.UpdateScrollBars();
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (!lParam) {
            ClosePortList();
            scale_.Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        // The size the system proposes for the new density, and everything
        // in the window scaled to it.
        ClosePortList();
        scale_.ChangeDpi(HIWORD(wParam));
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

void TForm1::ClosePortList()
{
    if (suggestions_)
        suggestions_->Close();
}

void TForm1::FieldCommand(WORD notification)
{
    if (!suggestions_)
        return;  // still being made
    switch (notification) {
    case EN_CHANGE:
        suggestions_->FieldChanged();
        toolTip_->Update(PortName());
        break;
    case EN_KILLFOCUS:
        ClosePortList();
        break;
    default:
        break;
    }
}

// The field's text as typed, every character: read in UTF-16, as the field
// keeps it, never through the narrow code page, whose look-alikes (L for
// \u0141, a backslash for the full-width one) would name another target.
std::string TForm1::PortName() const
{
    HWND field = Control(L"Edit1");
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

void TForm1::Button1Click() { PrintTestReceipt(PortName()); }
void TForm1::Button2Click() { SendBeep(PortName()); }
void TForm1::Button3Click() { SendFeed(PortName()); }
void TForm1::Button4Click() { SendCut(PortName()); }
void TForm1::Button5Click() { SendDrawerPulse(PortName()); }
void TForm1::Button6Click() { SendSelfTest(PortName()); }

}  // namespace rq
