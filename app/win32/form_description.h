#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>

#include "win32/resources.h"

// The stored description of a form, as form1.rc keeps it: the window and its
// controls with the values they were designed with, in pixels at 96 dots per
// inch. The window is made from it; no code sets those values.
namespace rq {

enum class ControlKind { Label = RQ_LABEL, PushButton = RQ_PUSH_BUTTON, Edit = RQ_EDIT };

struct DesignedControl {
    ControlKind kind;
    std::wstring name;
    std::wstring text;
    int left, top, width, height;
    int fontHeight;
    bool bold;
    int tabOrder;  // -1: takes no focus
};

struct FormDescription {
    std::wstring name;
    std::wstring caption;
    std::wstring fontName;
    int left, top, width, height;  // the outer size, frame and caption included
    int fontHeight;
    std::vector<DesignedControl> controls;  // in their stored order
};

// Reads a description from its resource bytes. Raises std::runtime_error
// when they end early or name an unknown kind of control.
FormDescription ReadFormDescription(const void* data, std::size_t size);

// The description kept as the RCDATA resource name of module.
FormDescription LoadFormDescription(HMODULE module, const wchar_t* name);

}  // namespace rq
