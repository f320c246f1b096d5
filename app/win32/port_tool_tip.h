#pragma once

#include <string_view>

#include <windows.h>

namespace rq {

// The port field's tooltip: the whole name, which the narrow field cuts,
// and, for a name of one of the system's devices (COM1, LPT1, COM12), the
// device it reaches on this system, on a line of its own.
class PortToolTip {
public:
    // The tip of field, owned by form.
    PortToolTip(HWND form, HWND field);
    PortToolTip(const PortToolTip&) = delete;
    PortToolTip& operator=(const PortToolTip&) = delete;

    // The field's text is now name (UTF-8).
    void Update(std::string_view name);

private:
    HWND form_;
    HWND field_;
    HWND tip_ = nullptr;  // destroyed with the form
};

}  // namespace rq
