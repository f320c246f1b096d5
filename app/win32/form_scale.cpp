#include "win32/form_scale.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace rq {

namespace {

constexpr int DesignDpi = 96;
constexpr int ScrollLine = 8;  // design pixels a scroll-bar arrow moves

// A call of the system's user32.dll, or nullptr where it has none.
template <typename Call>
Call User32Call(const char* name)
{
    return reinterpret_cast<Call>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

}  // namespace

UINT WindowDpi(HWND window)
{
    static const auto getDpiForWindow = User32Call<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    return getDpiForWindow ? getDpiForWindow(window) : SystemDpi();
}

int SystemMetricForDpi(int index, UINT dpi)
{
    static const auto getSystemMetricsForDpi = User32Call<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    if (getSystemMetricsForDpi)
        return getSystemMetricsForDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD extendedStyle, UINT dpi)
{
    static const auto adjustWindowRectExForDpi =
        User32Call<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (adjustWindowRectExForDpi)
        adjustWindowRectExForDpi(&rect, style, FALSE, extendedStyle, dpi);
    else
        AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
}

FormScale::FormScale(std::wstring fontName) : fontName_(std::move(fontName)) {}

void FormScale::Attach(HWND window) noexcept { window_ = window; }

void FormScale::Start(int designWidth, int designHeight)
{
    dpi_ = WindowDpi(window_);
    if (dpi_ != DesignDpi)
        SetWindowPos(window_, nullptr, 0, 0, Scaled(designWidth), Scaled(designHeight),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormScale::Add(HWND control, const DesignedControl& design)
{
    controls_.push_back({control, &design, {}});
}

int FormScale::Scaled(int designPixels) const noexcept
{
    return MulDiv(designPixels, static_cast<int>(dpi_), DesignDpi);
}

HFONT FormScale::FontFor(const DesignedControl& control)
{
    const FontKey key{control.fontHeight, control.bold};
    for (const MadeFont& made : fonts_) {
        if (made.key == key)
            return made.font.get();
    }
    // Negative: a character height. Where the system has no such face, the
    // font mapper takes a proportional sans-serif one in its place.
    HFONT font = CreateFontW(-Scaled(control.fontHeight), 0, 0, 0, control.bold ? FW_BOLD : FW_NORMAL, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, fontName_.c_str());
    if (!font)
        throw std::runtime_error("cannot make the form's font");
    fonts_.push_back({key, Font(font)});
    return font;
}

void FormScale::ChangeDpi(UINT dpi)
{
    dpi_ = dpi;
    Apply();
}

void FormScale::Apply()
{
    // The controls let go of the old fonts before they are deleted.
    std::vector<MadeFont> oldFonts = std::move(fonts_);
    fonts_.clear();
    extent_ = {};
    HDC dc = GetDC(window_);
    for (Placed& control : controls_) {
        const DesignedControl& design = *control.design;
        HFONT font = FontFor(design);
        SendMessageW(control.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (design.kind == ControlKind::Label) {
            // A label is as large as its text.
            HGDIOBJ previous = SelectObject(dc, font);
            RECT text{};
            DrawTextW(dc, design.text.c_str(), static_cast<int>(design.text.size()), &text,
                      DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(dc, previous);
            control.size = {text.right - text.left, text.bottom - text.top};
        } else {
            control.size = {Scaled(design.width), Scaled(design.height)};
        }
        extent_.cx = std::max(extent_.cx, Scaled(design.left) + control.size.cx);
        extent_.cy = std::max(extent_.cy, Scaled(design.top) + control.size.cy);
    }
    ReleaseDC(window_, dc);
    Layout();
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, TRUE);
}

// Every control where it was designed, less what the window is scrolled by.
void FormScale::Layout()
{
    for (const Placed& control : controls_) {
        SetWindowPos(control.handle, nullptr, Scaled(control.design->left) - scroll_.x,
                     Scaled(control.design->top) - scroll_.y, control.size.cx, control.size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void FormScale::UpdateScrollBars()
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

void FormScale::Scroll(int bar, WORD request)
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

}  // namespace rq
