#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <windows.h>

#include "win32/form_description.h"

namespace rq {

// The density calls that came with Windows 10 (version 1607), looked up at
// run time: the program starts on Windows 7 too. Before them, every window
// has the system's one density, and the system's sizes are made for it.
UINT WindowDpi(HWND window);
int SystemMetricForDpi(int index, UINT dpi);
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD extendedStyle, UINT dpi);

// The form at the density of its monitor: every control placed and sized as
// designed at 96 dots per inch, scaled to the density; labels as large as
// their text. One font is made for each designed height and weight, at that
// density. When the window is smaller than its controls need, scroll bars
// appear and move the controls.
class FormScale {
public:
    explicit FormScale(std::wstring fontName);  // the form's font face
    FormScale(const FormScale&) = delete;
    FormScale& operator=(const FormScale&) = delete;

    // The window, as soon as it exists: its own messages may come here
    // before it is fully made.
    void Attach(HWND window) noexcept;
    // Takes the density of the window's monitor, and gives the window its
    // designed outer size at that density; the position stays as designed.
    void Start(int designWidth, int designHeight);
    // A control of the window, placed by Apply. The design is kept by
    // reference and must outlive this.
    void Add(HWND control, const DesignedControl& design);

    UINT Dpi() const noexcept { return dpi_; }
    int Scaled(int designPixels) const noexcept;

    // Fonts, sizes, places and scroll bars at the current density.
    void Apply();
    // The window moved to a monitor of another density (WM_DPICHANGED).
    void ChangeDpi(UINT dpi);
    // The scroll bars for the client area as it is now (WM_SIZE).
    void UpdateScrollBars();
    // One request of the window's own scroll bar (WM_HSCROLL, WM_VSCROLL).
    void Scroll(int bar, WORD request);

private:
    struct Placed {
        HWND handle;
        const DesignedControl* design;
        SIZE size;  // in device pixels
    };
    struct FontKey {
        int height;  // designed character height
        bool bold;
        bool operator==(const FontKey& other) const noexcept
        {
            return height == other.height && bold == other.bold;
        }
    };
    struct FontRelease {
        void operator()(HFONT font) const noexcept { DeleteObject(font); }
    };
    using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontRelease>;
    struct MadeFont {
        FontKey key;
        Font font;
    };

    HFONT FontFor(const DesignedControl& control);
    void Layout();

    std::wstring fontName_;
    HWND window_ = nullptr;
    std::vector<Placed> controls_;
    std::vector<MadeFont> fonts_;
    UINT dpi_ = 96;
    SIZE extent_{};  // the controls together, in device pixels
    POINT scroll_{};
    bool updatingScrollBars_ = false;
};

}  // namespace rq
