#include "win32_window.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <commctrl.h>

#include "form_design.h"
#include "targets.h"
#include "win32/application.h"

namespace rq::test {

namespace {

class ErrorBoxWatch;
ErrorBoxWatch* watching = nullptr;

bool IsBox(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return std::wstring(name) == L"#32770";
}

// Whether a box's text control shows its text whole: the text, laid out as
// the box lays it out in the control's font, takes no more room than the
// control has.
bool TextFits(HWND text)
{
    RECT inside{};
    if (!text || !GetClientRect(text, &inside))
        return false;
    const std::wstring shown = WindowText(text);
    const HDC context = GetDC(text);
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, inside.right, 0};
    DrawTextW(context, shown.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(context, previous);
    ReleaseDC(text, context);
    return needed.right <= inside.right && needed.bottom <= inside.bottom;
}

// The box is found when it becomes active (a CBT hook on this thread) and
// read from a timer that its own message loop runs.
class ErrorBoxWatch : public BoxWatch {
public:
    ErrorBoxWatch()
    {
        hook_ = SetWindowsHookExW(WH_CBT, &ErrorBoxWatch::Hook, nullptr, GetCurrentThreadId());
        if (!hook_)
            throw std::runtime_error("cannot hook the thread's windows: error " + std::to_string(GetLastError()));
        watching = this;
    }
    ~ErrorBoxWatch() override
    {
        watching = nullptr;
        UnhookWindowsHookEx(hook_);
    }
    ErrorBoxWatch(const ErrorBoxWatch&) = delete;
    ErrorBoxWatch& operator=(const ErrorBoxWatch&) = delete;

    std::string Seen() const override { return seen_; }
    ScreenRect Place() const override { return place_; }
    bool TextShownWhole() const override { return whole_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE && watching && !watching->box_ && IsBox(reinterpret_cast<HWND>(wParam))) {
            watching->box_ = reinterpret_cast<HWND>(wParam);
            SetTimer(nullptr, 0, 0, &ErrorBoxWatch::Read);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static void CALLBACK Read(HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(nullptr, timer);
        if (!watching || !IsWindow(watching->box_))
            return;
        watching->seen_ = DescribeBox(watching->box_);
        RECT place{};
        GetWindowRect(watching->box_, &place);
        watching->place_ = {place.left, place.top, place.right, place.bottom};
        watching->whole_ = TextFits(GetDlgItem(watching->box_, 0xFFFF));
        // Closed as the user closes it: its one button.
        if (HWND ok = GetDlgItem(watching->box_, IDOK))
            SendMessageW(ok, BM_CLICK, 0, 0);
        else
            EndDialog(watching->box_, IDCANCEL);
    }

    HHOOK hook_ = nullptr;
    HWND box_ = nullptr;
    std::string seen_ = "no box";
    ScreenRect place_{0, 0, 0, 0};
    bool whole_ = false;
};

// The process's standard output led into a pipe for the life of the object,
// where an empty field's actions write.
class StandardOutputPipe : public Recorder {
public:
    StandardOutputPipe()
    {
        if (!CreatePipe(&read_, &write_, nullptr, 0))
            throw std::runtime_error("CreatePipe: error " + std::to_string(GetLastError()));
        SetStdHandle(STD_OUTPUT_HANDLE, write_);
    }
    ~StandardOutputPipe() override
    {
        SetStdHandle(STD_OUTPUT_HANDLE, previous_);
        CloseHandle(write_);
        CloseHandle(read_);
    }
    StandardOutputPipe(const StandardOutputPipe&) = delete;
    StandardOutputPipe& operator=(const StandardOutputPipe&) = delete;

    std::string FieldName() const override { return ""; }

    std::string Take() override
    {
        DWORD waiting = 0;
        if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr))
            throw std::runtime_error("PeekNamedPipe: error " + std::to_string(GetLastError()));
        std::string bytes(waiting, '\0');
        DWORD got = 0;
        if (waiting > 0 && !::ReadFile(read_, bytes.data(), waiting, &got, nullptr))
            throw std::runtime_error("ReadFile: error " + std::to_string(GetLastError()));
        bytes.resize(got);
        return bytes;
    }

private:
    HANDLE previous_ = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

struct VirtualKey {
    WORD key;
    WORD modifier;  // held around it; 0 for none
    bool extended;  // the arrows and the keypad's Enter
};

VirtualKey VirtualKeyOf(Key key)
{
    switch (key) {
    case Key::Tab: return {VK_TAB, 0, false};
    case Key::ShiftTab: return {VK_TAB, VK_SHIFT, false};
    case Key::Left: return {VK_LEFT, 0, true};
    case Key::Right: return {VK_RIGHT, 0, true};
    case Key::Up: return {VK_UP, 0, true};
    case Key::Down: return {VK_DOWN, 0, true};
    case Key::AltDown: return {VK_DOWN, VK_MENU, true};
    case Key::AltUp: return {VK_UP, VK_MENU, true};
    case Key::PageUp: return {VK_PRIOR, 0, true};
    case Key::PageDown: return {VK_NEXT, 0, true};
    case Key::Space: return {VK_SPACE, 0, false};
    case Key::Enter: return {VK_RETURN, 0, false};
    case Key::KeypadEnter: return {VK_RETURN, 0, true};
    case Key::Escape: return {VK_ESCAPE, 0, false};
    case Key::Backspace: return {VK_BACK, 0, false};
    }
    throw std::logic_error("a key with no virtual key");
}

INPUT KeyInput(WORD key, bool up, bool extended)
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

// The middle of a line of the list, a little in from its left edge.
POINT PointOnLine(HWND list, int row)
{
    RECT line{};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&line));
    return {line.left + 4, (line.top + line.bottom) / 2};
}

int TextWidth(HWND window, const std::string& text)
{
    HDC context = GetDC(window);
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    const std::wstring wide = Wide(text);
    SIZE extent{};
    GetTextExtentPoint32W(context, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(context, previous);
    ReleaseDC(window, context);
    return extent.cx;
}

ScreenRect PlaceOf(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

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

std::wstring Wide(const std::string& utf8) { return WideFromUtf8<wchar_t>(utf8); }

// WM_GETTEXT rather than GetWindowText, which reads no control of another
// process.
std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

RECT ScreenRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

WindowDriver::WindowDriver() : toolkit_(std::make_unique<Toolkit>()) {}

WindowDriver::~WindowDriver() = default;

HWND WindowDriver::Toolkit::Find(const std::string& name) const
{
    if (HWND control = form->Control(Wide(name)))
        return control;
    throw std::runtime_error("no control " + name);
}

void WindowDriver::Toolkit::MouseClick(HWND window, int x, int y) const
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    Pump();
}

void WindowDriver::Toolkit::Pump() const
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchLoopMessage(*form, message);
}

HWND WindowDriver::Toolkit::PortList() const { return OwnedWindow(form->Handle(), L"ListBox", true); }

HWND WindowDriver::Toolkit::ToolTipWindow() const { return OwnedWindow(form->Handle(), TOOLTIPS_CLASSW, false); }

void WindowDriver::Start(PortLookup lookup)
{
    Toolkit& native = *toolkit_;
    native.form = std::make_unique<TForm1>(GetModuleHandleW(nullptr), nullptr, std::move(lookup));
    native.form->Show(SW_SHOWNORMAL);
    SetForegroundWindow(native.form->Handle());
    native.Pump();
}

void WindowDriver::Close() { toolkit_->form.reset(); }

bool WindowDriver::Active() const
{
    const TForm1* form = toolkit_->form.get();
    return form && GetActiveWindow() == form->Handle() && GetForegroundWindow() == form->Handle();
}

bool WindowDriver::Visible() const { return toolkit_->form && IsWindowVisible(toolkit_->form->Handle()); }

void WindowDriver::SetField(const std::string& text) { SetWindowTextW(toolkit_->Edit1(), Wide(text).c_str()); }

void WindowDriver::SetFieldUtf16(const std::u16string& text)
{
    SetWindowTextW(toolkit_->Edit1(), std::wstring(text.begin(), text.end()).c_str());
}

std::u16string WindowDriver::FieldUtf16() const
{
    const std::wstring text = WindowText(toolkit_->Edit1());
    return std::u16string(text.begin(), text.end());
}

std::string WindowDriver::FieldSelection() const
{
    DWORD start = 0, end = 0;
    SendMessageW(toolkit_->Edit1(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return std::to_string(start) + "-" + std::to_string(end);
}

void WindowDriver::SelectInField(int start, int end) { SendMessageW(toolkit_->Edit1(), EM_SETSEL, start, end); }

void WindowDriver::Click(const std::string& name)
{
    SendMessageW(toolkit_->Find(name), BM_CLICK, 0, 0);
    toolkit_->Pump();
}

void WindowDriver::ClickField(int x)
{
    HWND field = toolkit_->Edit1();
    RECT inside{};
    GetClientRect(field, &inside);
    toolkit_->MouseClick(field, x, inside.bottom / 2);
}

void WindowDriver::Focus(const std::string& name)
{
    SetFocus(toolkit_->Find(name));
    toolkit_->Pump();
}

std::string WindowDriver::FocusName() const
{
    HWND focus = GetFocus();
    if (!focus)
        return "(none)";
    if (focus == toolkit_->form->Handle())
        return "Form1";
    for (const Designed& control : designedControls) {
        if (toolkit_->form->Control(Wide(control.name)) == focus)
            return control.name;
    }
    return "(another window)";
}

void WindowDriver::Press(Key key)
{
    const VirtualKey pressed = VirtualKeyOf(key);
    std::vector<INPUT> inputs;
    if (pressed.modifier)
        inputs.push_back(KeyInput(pressed.modifier, false, false));
    inputs.push_back(KeyInput(pressed.key, false, pressed.extended));
    inputs.push_back(KeyInput(pressed.key, true, pressed.extended));
    if (pressed.modifier)
        inputs.push_back(KeyInput(pressed.modifier, true, false));
    Send(inputs);
    toolkit_->Pump();
}

// A key-down for the press and one for each repeat (the system marks those
// as the key having been down already), then the key-up.
void WindowDriver::Hold(Key key, int repeats)
{
    const VirtualKey held = VirtualKeyOf(key);
    if (held.modifier)
        throw std::logic_error("a held key with a modifier: " + KeyName(key));
    std::vector<INPUT> inputs(static_cast<std::size_t>(repeats) + 1, KeyInput(held.key, false, held.extended));
    inputs.push_back(KeyInput(held.key, true, held.extended));
    Send(inputs);
    toolkit_->Pump();
}

void WindowDriver::Type(const std::string& text)
{
    std::vector<INPUT> inputs;
    for (const wchar_t unit : Wide(text)) {
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    Send(inputs);
    toolkit_->Pump();
}

void WindowDriver::DeliverWaiting() { toolkit_->Pump(); }

std::unique_ptr<BoxWatch> WindowDriver::WatchForBox() { return std::make_unique<ErrorBoxWatch>(); }

bool WindowDriver::BoxOpen() const { return OpenBox() != nullptr; }

std::string WindowDriver::Title() const { return Utf8(ApplicationTitle()); }

std::string WindowDriver::TitleFor(const std::string& programFile) const
{
    return Utf8(ApplicationTitleFor(Wide(programFile)));
}

bool WindowDriver::PortListOpen() const { return toolkit_->PortList() != nullptr; }

std::vector<std::string> WindowDriver::PortListLines() const
{
    std::vector<std::string> lines;
    if (HWND list = toolkit_->PortList()) {
        const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            lines.push_back(ListLine(list, row));
    }
    return lines;
}

std::string WindowDriver::PortListCurrent() const
{
    HWND list = toolkit_->PortList();
    const auto row = list ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
    return row == LB_ERR ? "(none)" : ListLine(list, row);
}

ScreenRect WindowDriver::PortListPlace() const
{
    HWND list = toolkit_->PortList();
    return list ? PlaceOf(ScreenRectOf(list)) : ScreenRect{};
}

ScreenRect WindowDriver::FieldPlace() const { return PlaceOf(ScreenRectOf(toolkit_->Edit1())); }

ScreenRect WindowDriver::ScreenRoom() const
{
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool WindowDriver::PortListShowsWholeLines() const
{
    HWND list = toolkit_->PortList();
    if (!list)
        return false;
    RECT inside{};
    GetClientRect(list, &inside);
    const std::vector<std::string> lines = PortListLines();
    return std::all_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return inside.right >= TextWidth(list, line); });
}

void WindowDriver::PointAtPortLine(int row)
{
    if (HWND list = toolkit_->PortList()) {
        const POINT at = PointOnLine(list, row);
        PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        toolkit_->Pump();
    }
}

void WindowDriver::ClickPortLine(int row)
{
    if (HWND list = toolkit_->PortList()) {
        const POINT at = PointOnLine(list, row);
        toolkit_->MouseClick(list, at.x, at.y);
    }
}

void WindowDriver::ClickForm() { toolkit_->MouseClick(toolkit_->form->Handle(), 2, 2); }

void WindowDriver::MoveForm(int right)
{
    HWND form = toolkit_->form->Handle();
    const RECT place = ScreenRectOf(form);
    SetWindowPos(form, nullptr, place.left + right, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    toolkit_->Pump();
}

bool WindowDriver::MenuHasTheKeys() const
{
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetCurrentThreadId(), &thread);
    return (thread.flags & GUI_INMENUMODE) != 0;
}

std::string WindowDriver::ToolTip() const
{
    HWND tip = toolkit_->ToolTipWindow();
    if (!tip)
        return "(no tooltip)";
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = toolkit_->form->Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(toolkit_->Edit1());
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    return Utf8(text.c_str());
}

// Windows names no handle's target cheaply: a line for each.
std::multiset<std::string> WindowDriver::HeldOpen() const
{
    const int count = OpenDescriptorCount();
    std::multiset<std::string> handles;
    for (int i = 0; i < count; ++i)
        handles.insert("a handle");
    return handles;
}

std::unique_ptr<Recorder> WindowDriver::MakeRecorder() const { return std::make_unique<StandardOutputPipe>(); }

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
                   : shown == LoadIconW(nullptr, MAKEINTRESOURCEW(32513)) ? "error"  // IDI_HAND, the stop sign
                                                                          : "another icon";
        } else if (std::wstring(name) == L"Button" && (style & WS_VISIBLE)) {
            std::wstring text = WindowText(child);
            text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
            buttons += (buttons.empty() ? "" : ",") + Utf8(text);
        }
    }
    // Owned by the form, which it disables while open: the form's input
    // waits for it.
    HWND owner = GetWindow(box, GW_OWNER);
    wchar_t ownerClass[16] = {};
    GetClassNameW(owner, ownerClass, 16);
    const std::string ownedBy = !owner                                   ? "no owner"
                                : std::wstring(ownerClass) != L"TForm1" ? "owned by another window"
                                : IsWindowEnabled(owner)                ? "owned by the form, which stays enabled"
                                                                        : "modal";
    // The first line, then after a blank line the detail, if any, without
    // the CR LF that break its long words (the detail's own lines end in LF).
    std::wstring wide = WindowText(GetDlgItem(box, 0xFFFF));
    for (std::size_t at; (at = wide.find(L"\r\n")) != std::wstring::npos;)
        wide.erase(at, 2);
    const std::string text = Utf8(wide);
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

}  // namespace rq::test
