#include "win32/port_suggestions.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <commctrl.h>

#include "error_display.h"
#include "port/utf16.h"
#include "win32/form_scale.h"

namespace rq {

namespace {

constexpr int VisibleRows = 10;
constexpr DWORD ListStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
constexpr DWORD ListExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

PortSuggestions::PortSuggestions(HWND form, HWND field, PortLookup lookup)
    : form_(form), field_(field), lookup_(std::move(lookup))
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE));
    list_ = CreateWindowExW(ListExtendedStyle, L"ListBox", nullptr, ListStyle, 0, 0, 0, 0, form, nullptr, instance,
                            nullptr);
    if (!list_)
        throw std::runtime_error("cannot make the port list: error " + std::to_string(GetLastError()));
    SetWindowSubclass(list_, &PortSuggestions::ListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

PortSuggestions::~PortSuggestions()
{
    if (list_) {
        RemoveWindowSubclass(list_, &PortSuggestions::ListProcedure, 0);
        DestroyWindow(list_);
    }
}

bool PortSuggestions::IsOpen() const { return list_ && IsWindowVisible(list_); }

void PortSuggestions::Open()
{
    if (!list_)
        return;
    ports_ = lookup_ ? lookup_() : std::vector<PresentPort>();
    Fill(false);
    Place();
    SetWindowPos(list_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void PortSuggestions::Close()
{
    if (IsOpen())
        ShowWindow(list_, SW_HIDE);
}

bool PortSuggestions::TranslateKey(const MSG& message)
{
    if (message.hwnd != field_)
        return false;
    // Alt let go ends a chord the list took (Alt+Down): the key the list
    // took never reached the window's default handling, which would take
    // this for Alt pressed alone and enter the menu mode, whose loop takes
    // the next keys. The release is the list's too, whichever key comes up
    // first, and whether it comes as a system key or not.
    if ((message.message == WM_SYSKEYUP || message.message == WM_KEYUP) && message.wParam == VK_MENU &&
        altChordTaken_) {
        altChordTaken_ = false;
        return true;
    }
    // Alt+Down comes as a system key.
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (message.wParam == VK_MENU && !(message.lParam & (LPARAM{1} << 30)))
        altChordTaken_ = false;  // a new press of Alt
    bool taken = false;
    CallHandler([&] { taken = Key(message.wParam, alt); });
    if (taken && alt)
        altChordTaken_ = true;
    return taken;
}

bool PortSuggestions::Key(WPARAM key, bool alt)
{
    if (!IsOpen()) {
        const bool opens = key == VK_DOWN && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0;
        if (opens)
            Open();
        return opens;
    }
    if (alt) {
        if (key != VK_DOWN && key != VK_UP)
            return false;
        Close();
        return true;
    }
    const int page = std::max(VisibleRows - 1, 1);
    switch (key) {
    case VK_ESCAPE:
        Close();
        return true;
    case VK_RETURN: {
        const auto row = static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0));
        if (row >= 0 && static_cast<std::size_t>(row) < names_.size())
            Choose(row);
        else
            Close();
        return true;
    }
    case VK_UP: Move(-1); return true;
    case VK_DOWN: Move(1); return true;
    case VK_PRIOR: Move(-page); return true;
    case VK_NEXT: Move(page); return true;
    case VK_TAB:
        Close();
        return false;  // the form moves on
    default:
        return false;  // the field's: typing, the cursor keys
    }
}

void PortSuggestions::FieldChanged()
{
    if (IsOpen())
        Fill(true);
}

void PortSuggestions::Fill(bool filtered)
{
    const std::wstring typed = TextOf(field_);
    const std::vector<PresentPort> lines = filtered ? MatchingPorts(ports_, Utf8FromWide(typed)) : ports_;
    // Drawn once, when every line is in; only while shown, for the redraw
    // switched back on would show a hidden window.
    const bool shown = IsOpen();
    if (shown)
        SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    names_.clear();
    int current = 0;
    for (const PresentPort& port : lines) {
        const std::wstring line = WideFromUtf8(SuggestionLine(port));
        SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        if (SameName(WideFromUtf8(port.name), typed))
            current = static_cast<int>(names_.size());
        names_.push_back(port.name);
    }
    if (lines.empty()) {
        const wchar_t* none = ports_.empty() ? L"nenhuma porta encontrada" : L"nenhuma porta com esse texto";
        SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
    }
    SendMessageW(list_, LB_SETCURSEL, lines.empty() ? -1 : current, 0);
    if (shown) {
        SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list_, nullptr, TRUE);
    }
}

// Under the field, as wide as its longest line (the field is narrow), above
// it where the screen has no room below. Place and size stay while typing
// filters the lines, so that the list does not jump as one types.
void PortSuggestions::Place()
{
    const UINT dpi = WindowDpi(form_);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(field_, WM_GETFONT, 0, 0));
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    const auto count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
    int widest = 0;
    if (HDC context = GetDC(list_)) {
        const HGDIOBJ previous = SelectObject(context, font);
        for (int row = 0; row < count; ++row) {
            std::wstring line(static_cast<std::size_t>(SendMessageW(list_, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
            line.resize(static_cast<std::size_t>(
                SendMessageW(list_, LB_GETTEXT, row, reinterpret_cast<LPARAM>(line.data()))));
            SIZE extent{};
            GetTextExtentPoint32W(context, line.c_str(), static_cast<int>(line.size()), &extent);
            widest = std::max(widest, static_cast<int>(extent.cx));
        }
        SelectObject(context, previous);
        ReleaseDC(list_, context);
    }
    const int rows = std::clamp(count, 1, VisibleRows);
    const auto rowHeight = static_cast<int>(SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0));
    const int scrollBar = count > VisibleRows ? SystemMetricForDpi(SM_CXVSCROLL, dpi) : 0;
    RECT outer{0, 0, widest + MulDiv(8, static_cast<int>(dpi), 96) + scrollBar, rows * rowHeight};
    AdjustWindowRectForDpi(outer, ListStyle, ListExtendedStyle, dpi);

    RECT field{};
    GetWindowRect(field_, &field);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(field_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& room = monitor.rcWork;
    const int width = std::min<int>(std::max(outer.right - outer.left, field.right - field.left), room.right - room.left);
    const int height = outer.bottom - outer.top;
    const int x = std::clamp<int>(field.left, room.left, std::max<int>(room.left, room.right - width));
    const int y = field.bottom + height > room.bottom ? field.top - height : field.bottom;
    SetWindowPos(list_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PortSuggestions::Move(int rows)
{
    if (names_.empty())
        return;
    const auto current = static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0));
    const int last = static_cast<int>(names_.size()) - 1;
    SendMessageW(list_, LB_SETCURSEL, std::clamp(current + rows, 0, last), 0);
}

void PortSuggestions::Choose(int row)
{
    const std::wstring name = WideFromUtf8(names_.at(static_cast<std::size_t>(row)));
    Close();  // first, so that the new text filters nothing
    SetWindowTextW(field_, name.c_str());
    SendMessageW(field_, EM_SETSEL, name.size(), name.size());
}

int PortSuggestions::RowAt(LPARAM point) const
{
    const auto found = static_cast<DWORD>(SendMessageW(list_, LB_ITEMFROMPOINT, 0, point));
    const int row = LOWORD(found);
    return HIWORD(found) == 0 && static_cast<std::size_t>(row) < names_.size() ? row : -1;
}

LRESULT CALLBACK PortSuggestions::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR self) noexcept
{
    auto* suggestions = reinterpret_cast<PortSuggestions*>(self);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(list, &PortSuggestions::ListProcedure, 0);
        suggestions->list_ = nullptr;
        return DefSubclassProc(list, message, wParam, lParam);
    }
    LRESULT result = 0;
    CallHandler([&] { result = suggestions->ListMessage(message, wParam, lParam); });
    return result;
}

// The mouse, as over a drop-down list: the line under the pointer is the
// current one, and a click chooses it. The list itself never takes the
// activation or the focus, which stay with the field.
LRESULT PortSuggestions::ListMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_LBUTTONUP:
        if (const int row = RowAt(lParam); row >= 0)
            Choose(row);
        return 0;
    case WM_MOUSEMOVE:
        if (const int row = RowAt(lParam); row >= 0 && row != SendMessageW(list_, LB_GETCURSEL, 0, 0))
            SendMessageW(list_, LB_SETCURSEL, row, 0);
        return 0;
    default:
        return DefSubclassProc(list_, message, wParam, lParam);
    }
}

}  // namespace rq
