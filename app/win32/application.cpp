#include "win32/application.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "application_title.h"
#include "box_text.h"
#include "port/utf16.h"
#include "win32/form1.h"
#include "win32/resources.h"

namespace rq {

namespace {

// Text in the system's narrow code page, as its own messages are: not UTF-8.
std::wstring FromCodePage(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

// The detail with its long words broken at CR LF, which the box's text
// wraps at like any line end: no piece is wider than 80 of the message
// font's characters, nor than half the work area of owner's monitor. (The
// box itself would grow as wide as the longest word, past the screen.)
std::wstring FittingTheScreen(const std::wstring& detail, HWND owner)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return detail;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return detail;
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HDC screen = GetDC(nullptr);
    if (!font || !screen) {
        if (font)
            DeleteObject(font);
        if (screen)
            ReleaseDC(nullptr, screen);
        return detail;
    }
    const HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW letters{};
    GetTextMetricsW(screen, &letters);
    const int room = std::min<int>(80 * letters.tmAveCharWidth, (monitor.rcWork.right - monitor.rcWork.left) / 2);
    const auto widthOf = [screen](std::u16string_view piece) {
        SIZE size{};
        GetTextExtentPoint32W(screen, reinterpret_cast<const wchar_t*>(piece.data()), static_cast<int>(piece.size()),
                              &size);
        return static_cast<int>(size.cx);
    };
    const std::u16string broken = BreakLongWords(
        std::u16string_view(reinterpret_cast<const char16_t*>(detail.data()), detail.size()), room, u"\r\n", widthOf);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return std::wstring(broken.begin(), broken.end());
}

}  // namespace

std::wstring ApplicationTitleFor(std::wstring_view programFile)
{
    const auto lower = [](std::string_view text) {
        std::wstring wide = WideFromUtf8(text);
        CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
        return Utf8FromWide(wide);
    };
    // Windows takes "/" for a backslash in a path.
    return WideFromUtf8(ApplicationTitleFor(Utf8FromWide(programFile), "\\/", lower));
}

std::wstring ApplicationTitle()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return ApplicationTitleFor(path);
        }
        path.resize(path.size() * 2);
    }
}

void ShowException(const std::string& message) { ShowException(message, std::string()); }

// The message is narrow text, as the system's messages are; the detail is
// UTF-8, as names travel, beneath it after a blank line.
void ShowException(const std::string& message, const std::string& detail)
{
    HWND owner = GetActiveWindow();
    HWND focus = GetFocus();
    std::wstring text = FromCodePage(ErrorBoxText(message));
    if (!detail.empty())
        text += L"\n\n" + FittingTheScreen(WideFromUtf8(detail), owner);
    MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(),
                MB_ICONERROR | MB_OK | (owner ? MB_APPLMODAL : MB_TASKMODAL));
    if (focus && IsWindow(focus))
        SetFocus(focus);
}

void DispatchLoopMessage(TForm1& form, const MSG& message)
{
    if (form.TranslateKey(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop(TForm1& form)
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchLoopMessage(form, message);
    return static_cast<int>(message.wParam);
}

namespace {

constexpr wchar_t ApplicationClassName[] = L"TApplication";
constexpr UINT FocusMainForm = WM_APP;

}  // namespace

ApplicationWindow::ApplicationWindow(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ApplicationWindow::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, RQ_RESOURCE_NAME(RQ_MAINICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.lpszClassName = ApplicationClassName;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("cannot register the application's class: error " + std::to_string(GetLastError()));
    window_ = CreateWindowExW(0, ApplicationClassName, ApplicationTitle().c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                              nullptr, instance, nullptr);
    if (!window_)
        throw std::runtime_error("cannot make the application's window: error " + std::to_string(GetLastError()));
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ApplicationWindow::~ApplicationWindow()
{
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void ApplicationWindow::ShowMainForm(TForm1& form, int showCommand)
{
    mainForm_ = form.Handle();
    switch (showCommand) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        // Only the task bar button; the form comes when it is restored.
        formAwayWithMe_ = true;
        ShowWindow(window_, SW_SHOWMINNOACTIVE);
        break;
    default:
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        form.Show(showCommand);
        break;
    }
}

LRESULT CALLBACK ApplicationWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) noexcept
{
    auto* application = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!application)
        return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    CallHandler([&] { result = application->HandleMessage(message, wParam, lParam); });
    return result;
}

LRESULT ApplicationWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        // Activated from the task bar or Alt+Tab: once that is over, the
        // form (or the box it has open) takes over.
        PostMessageW(window_, FocusMainForm, 0, 0);
        break;
    case FocusMainForm:
        if (mainForm_ && GetFocus() == window_ && !IsIconic(window_) && IsWindowVisible(mainForm_))
            SetActiveWindow(IsWindowEnabled(mainForm_) ? mainForm_ : GetLastActivePopup(mainForm_));
        return 0;
    case WM_SIZE:
        // Minimised (by the form's box, the task bar or the desktop), the
        // form goes away with this window, and comes back with it.
        if (mainForm_ && wParam == SIZE_MINIMIZED && IsWindowVisible(mainForm_)) {
            formAwayWithMe_ = true;
            ShowWindow(mainForm_, SW_HIDE);
        } else if (mainForm_ && wParam == SIZE_RESTORED && formAwayWithMe_) {
            formAwayWithMe_ = false;
            ShowWindow(mainForm_, SW_SHOW);
        }
        return 0;
    case WM_CLOSE:
        // Closing the task bar button closes the form, which ends the program.
        if (mainForm_)
            PostMessageW(mainForm_, WM_CLOSE, 0, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

int RunApplication(HINSTANCE instance, int showCommand)
{
    try {
        ApplicationWindow application(instance);
        TForm1 form(instance, application.Handle());
        application.ShowMainForm(form, showCommand);
        return RunMessageLoop(form);
    } catch (const std::exception& error) {
        ShowException(error.what());
        return EXIT_FAILURE;
    }
}

}  // namespace rq
