#include "win32/port_tool_tip.h"

#include <stdexcept>

#include <commctrl.h>

#include "port/utf16.h"
#include "port_help/port_devices_win32.h"
#include "port_help/port_diagnosis.h"

namespace rq {

namespace {

std::string PortToolTipText(std::string_view name)
{
    // Windows' own names reach a device that only Windows can tell.
    const PortAddress address = ReadPortName(name);
    return PortNameHint(address, DeviceReached(address));
}

}  // namespace

PortToolTip::PortToolTip(HWND form, HWND field) : form_(form), field_(field)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE));
    // No prefix: an "&" in a name is a character of it, not a mnemonic.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr, instance,
                           nullptr);
    if (!tip_)
        throw std::runtime_error("cannot make the port field's tooltip: error " + std::to_string(GetLastError()));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form_;
    tool.uId = reinterpret_cast<UINT_PTR>(field_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A width makes the tip break its lines at "\n"; the whole screen's, so
    // that a long name stays on one line where it can.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST), &monitor);
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, monitor.rcWork.right - monitor.rcWork.left);
}

void PortToolTip::Update(std::string_view name)
{
    const std::wstring text = WideFromUtf8(PortToolTipText(name));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = form_;
    tool.uId = reinterpret_cast<UINT_PTR>(field_);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace rq
