#include "window_driver.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <commctrl.h>

#include "form_design.h"
#include "targets.h"
#include "tool_commands.h"
#include "win32/application.h"

namespace rq::test {

namespace {

ErrorBoxWatch* watching = nullptr;

bool IsBox(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return std::wstring(name) == L"#32770";
}

}  // namespace

std::string Encoded(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string encoded(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), encoded.data(), length, nullptr,
                        nullptr);
    return encoded;
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// WM_GETTEXT rather than GetWindowText, which reads no control of another
// process.
std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

void WindowDriver::Start()
{
    form = std::make_unique<TForm1>(GetModuleHandleW(nullptr), nullptr, lookup);
    form->Show(SW_SHOWNORMAL);
    SetForegroundWindow(form->Handle());
    Pump();
}

bool WindowDriver::Active() const
{
    return form && GetActiveWindow() == form->Handle() && GetForegroundWindow() == form->Handle();
}

HWND WindowDriver::Find(const wchar_t* name) const
{
    if (HWND control = form->Control(name))
        return control;
    throw std::runtime_error("no control " + Utf8(name));
}

HWND WindowDriver::Find(const std::string& name) const { return Find(Wide(name).c_str()); }

void WindowDriver::SetField(const std::string& text) const { SetWindowTextA(Edit1(), text.c_str()); }

std::string WindowDriver::Field() const
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(Edit1())) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(Edit1(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void WindowDriver::Click(const wchar_t* name) const
{
    SendMessageW(Find(name), BM_CLICK, 0, 0);
    Pump();
}

void WindowDriver::Click(const std::string& name) const { Click(Wide(name).c_str()); }

void WindowDriver::MouseClick(HWND control, int x, int y) const
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    Pump();
}

namespace {

INPUT Key(WORD key, bool up, bool extended)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

void Send(std::vector<INPUT> inputs)
{
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        throw std::runtime_error("SendInput took " + std::to_string(sent) + " of " + std::to_string(inputs.size()));
}

// The key down and up, with modifier (none: 0) held around it.
void PressWith(WORD modifier, WORD key, bool extended)
{
    std::vector<INPUT> inputs;
    if (modifier)
        inputs.push_back(Key(modifier, false, false));
    inputs.push_back(Key(key, false, extended));
    inputs.push_back(Key(key, true, extended));
    if (modifier)
        inputs.push_back(Key(modifier, true, false));
    Send(inputs);
}

}  // namespace

void WindowDriver::Press(WORD key, bool shift, bool extended) const
{
    PressWith(shift ? VK_SHIFT : 0, key, extended);
    Pump();
}

void WindowDriver::PressWithAlt(WORD key, bool extended) const
{
    PressWith(VK_MENU, key, extended);
    Pump();
}

void WindowDriver::Hold(WORD key, int repeats, bool extended) const
{
    std::vector<INPUT> inputs(static_cast<std::size_t>(repeats) + 1, Key(key, false, extended));
    inputs.push_back(Key(key, true, extended));
    Send(inputs);
    Pump();
}

void WindowDriver::Type(const std::wstring& text) const
{
    std::vector<INPUT> inputs;
    for (const wchar_t character : text) {
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = character;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    Send(inputs);
    Pump();
}

namespace {

// A window of this thread of that class, owned by owner, that shows (or,
// unless visibleOnly, that is there at all).
HWND OwnedWindow(HWND owner, const wchar_t* className, bool visibleOnly)
{
    struct Search {
        HWND owner;
        const wchar_t* className;
        bool visibleOnly;
        HWND found;
    } search{owner, className, visibleOnly, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (GetWindow(window, GW_OWNER) != wanted.owner || lstrcmpiW(name, wanted.className) != 0 ||
                (wanted.visibleOnly && !IsWindowVisible(window)))
                return TRUE;
            wanted.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ListLine(HWND list, int row)
{
    std::wstring line(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
    line.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(line.data()))));
    return Utf8(line);
}

}  // namespace

HWND WindowDriver::PortList() const { return OwnedWindow(form->Handle(), L"ListBox", true); }

std::vector<std::string> WindowDriver::PortListLines() const
{
    std::vector<std::string> lines;
    if (HWND list = PortList()) {
        const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            lines.push_back(ListLine(list, row));
    }
    return lines;
}

std::string WindowDriver::PortListCurrent() const
{
    HWND list = PortList();
    const auto row = list ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
    return row == LB_ERR ? "(none)" : ListLine(list, row);
}

HWND WindowDriver::ToolTipWindow() const { return OwnedWindow(form->Handle(), TOOLTIPS_CLASSW, false); }

std::string WindowDriver::ToolTip() const
{
    HWND tip = ToolTipWindow();
    if (!tip)
        return "(no tooltip)";
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = form->Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(Edit1());
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    return Utf8(text.c_str());
}

std::string WindowDriver::FocusName() const
{
    HWND focus = GetFocus();
    if (!focus)
        return "(none)";
    if (focus == form->Handle())
        return "Form1";
    for (const Designed& control : designedControls) {
        if (form->Control(Wide(control.name).c_str()) == focus)
            return control.name;
    }
    return "(another window)";
}

void WindowDriver::Pump() const
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchLoopMessage(*form, message);
}

std::string WindowDriver::ErrorRound(const std::string& field, const std::string& feedPath)
{
    SetField(field);
    SetFocus(Find(L"Button1"));
    for (int i = 0; i < 3; ++i)
        Press(VK_TAB);
    const std::string cut = ToolCommandNamed("Cut").button;
    if (FocusName() != cut)
        return "focus not on " + cut + " before the click";
    const int handlesBefore = OpenDescriptorCount();
    ErrorBoxWatch box;
    Press(VK_SPACE);
    const std::string focus = FocusName() + (Active() ? "" : " (window not active)");
    const int leftOpen = OpenDescriptorCount() - handlesBefore;

    SetField(feedPath);
    Click(ToolCommandNamed("Feed").button);
    const std::string feed = Exists(feedPath) ? Hex(ReadFile(feedPath)) : "nothing";
    DeleteFileA(feedPath.c_str());
    return box.Seen() + " / focus " + focus + " / feed " + feed + " / handles left open " + std::to_string(leftOpen);
}

std::string DescribeBox(HWND box)
{
    DWORD process = 0;
    GetWindowThreadProcessId(box, &process);
    const bool ownProcess = process == GetCurrentProcessId();
    std::string icon = "no icon";
    std::string buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (std::wstring(name) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
            // An icon handle means something only in its own process.
            const auto shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            icon = !shown        ? "no icon"
                   : !ownProcess ? "an icon"
                   : shown == LoadIconW(nullptr, MAKEINTRESOURCEW(32513)) ? "stop"  // IDI_HAND
                                                                          : "another icon";
        } else if (std::wstring(name) == L"Button" && (style & WS_VISIBLE)) {
            std::wstring text = WindowText(child);
            text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
            buttons += (buttons.empty() ? "" : ",") + Utf8(text);
        }
    }
    HWND owner = GetWindow(box, GW_OWNER);
    wchar_t ownerClass[16] = {};
    GetClassNameW(owner, ownerClass, 16);
    const std::string ownedBy = !owner ? "no owner"
                                : std::wstring(ownerClass) != L"TForm1"
                                    ? "owned by another window"
                                    : std::string("owned by the form, ") +
                                          (IsWindowEnabled(owner) ? "which stays enabled" : "which it disables");
    // The first line, then after a blank line the detail, if any.
    const std::string text = Utf8(WindowText(GetDlgItem(box, 0xFFFF)));
    const std::size_t detail = text.find("\n\n");
    return text.substr(0, detail) + "|" + Utf8(WindowText(box)) + "|" + icon + "|" + buttons + "|" + ownedBy +
           (detail == std::string::npos ? "" : "|" + text.substr(detail + 2));
}

HWND OpenBox()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) CALLBACK -> BOOL {
            if (!IsBox(window))
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

ErrorBoxWatch::ErrorBoxWatch()
{
    hook_ = SetWindowsHookExW(WH_CBT, &ErrorBoxWatch::Hook, nullptr, GetCurrentThreadId());
    if (!hook_)
        throw std::runtime_error("cannot hook the thread's windows: error " + std::to_string(GetLastError()));
    watching = this;
}

ErrorBoxWatch::~ErrorBoxWatch()
{
    watching = nullptr;
    UnhookWindowsHookEx(hook_);
}

LRESULT CALLBACK ErrorBoxWatch::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && watching && !watching->box_ && IsBox(reinterpret_cast<HWND>(wParam))) {
        watching->box_ = reinterpret_cast<HWND>(wParam);
        SetTimer(nullptr, 0, 0, &ErrorBoxWatch::Read);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK ErrorBoxWatch::Read(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (!watching || !IsWindow(watching->box_))
        return;
    watching->seen_ = DescribeBox(watching->box_);
    // Closed as the user closes it: its one button.
    HWND ok = GetDlgItem(watching->box_, IDOK);
    if (ok)
        SendMessageW(ok, BM_CLICK, 0, 0);
    else
        EndDialog(watching->box_, IDCANCEL);
}

}  // namespace rq::test
