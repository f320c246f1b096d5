#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

#include "form_design.h"
#include "icon_picture.h"
#include "printer/test_receipt.h"
#include "win32/form_description.h"
#include "win32_window.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

const wchar_t* ClassFor(DesignedKind kind)
{
    return kind == DesignedKind::Label ? L"Static" : kind == DesignedKind::Button ? L"Button" : L"Edit";
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return name;
}

// Where a control is within the form's client area.
RECT PlaceOf(HWND control)
{
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

std::string Describe(int left, int top, int width, int height)
{
    return Describe(RECT{left, top, left + width, top + height});
}

LOGFONTW FontOf(HWND control)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

// The font the system gave the control, and the room its text takes in it.
struct Realized {
    std::wstring face;
    SIZE text;
    int height;
    bool fixedPitch;
};

Realized RealizedFont(HWND control, const std::wstring& text)
{
    Realized realized{};
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    realized.face = face;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &realized.text);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    realized.height = metrics.tmHeight;
    realized.fixedPitch = !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);  // the bit means variable pitch
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return realized;
}

class FormLayoutTest : public WindowTest {
protected:
    WindowDriver::Toolkit& native = window.Native();
};

TEST_F(FormLayoutTest, WindowIsAsDesigned)
{
    HWND form = native.form->Handle();
    EXPECT_EQ(ClassOf(form), L"TForm1");
    EXPECT_EQ(Utf8(WindowText(form)), designedWindow.caption);
    RECT outer{};
    GetWindowRect(form, &outer);
    EXPECT_EQ(Describe(outer), Describe(designedWindow.left, designedWindow.top, designedWindow.width,
                                        designedWindow.height))
        << "the outer size, frame and caption bar included";
    const LONG_PTR style = GetWindowLongPtrW(form, GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW) << "sizeable, system menu, minimise, maximise";
    EXPECT_FALSE(IsZoomed(form));
    EXPECT_FALSE(IsIconic(form));
    EXPECT_EQ(GetClassLongPtrW(form, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
}

TEST_F(FormLayoutTest, ControlsAreAsDesigned)
{
    for (const Designed& control : designedControls) {
        SCOPED_TRACE(control.name);
        HWND handle = native.Find(control.name);
        EXPECT_EQ(ClassOf(handle), ClassFor(control.kind));
        EXPECT_EQ(WindowText(handle), Wide(control.text));
        const Realized font = RealizedFont(handle, Wide(control.text));
        if (control.kind == DesignedKind::Label) {
            // The table's size is the one the design font gave; a label
            // takes the size of its text, whatever the font.
            EXPECT_EQ(Describe(PlaceOf(handle)),
                      Describe(control.left, control.top, font.text.cx, font.height));
        } else {
            EXPECT_EQ(Describe(PlaceOf(handle)),
                      Describe(control.left, control.top, control.width, control.height));
        }
        const LOGFONTW asked = FontOf(handle);
        EXPECT_EQ(std::wstring(asked.lfFaceName), Wide(designedWindow.fontFace));
        EXPECT_EQ(asked.lfHeight, -control.fontHeight) << "a character height";
        EXPECT_EQ(asked.lfWeight, control.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_FALSE(asked.lfItalic || asked.lfUnderline || asked.lfStrikeOut);
        EXPECT_EQ(font.face, Wide(designedWindow.fontFace)) << "the system has it (under Wine: Debian's fonts-wine)";
        EXPECT_FALSE(font.fixedPitch);

        const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
        EXPECT_EQ((style & WS_TABSTOP) != 0, control.tabOrder >= 0);
        if (control.kind == DesignedKind::Button) {
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "never a default button";
        }
    }
}

TEST_F(FormLayoutTest, PortFieldHasNoLengthLimitOfItsOwn)
{
    EXPECT_GE(static_cast<std::uint64_t>(SendMessageW(native.Edit1(), EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
    // Typed text, not set text, is what a limit cuts.
    const std::wstring longName(40000, L'a');
    SetFocus(native.Edit1());
    SendMessageW(native.Edit1(), EM_SETSEL, 0, -1);
    SendMessageW(native.Edit1(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(longName.c_str()));
    EXPECT_EQ(WindowText(native.Edit1()), longName);
}

TEST_F(FormLayoutTest, WebAddressIsTheOneOnTheReceipt)
{
    EXPECT_EQ(Utf8(WindowText(native.Find("Label2"))), std::string(VendorWebAddress));
}

bool HasScrollBar(HWND window, LONG_PTR bar) { return (GetWindowLongPtrW(window, GWL_STYLE) & bar) != 0; }

TEST_F(FormLayoutTest, ResizingMovesAndStretchesNothingAndScrollsWhenSmaller)
{
    HWND form = native.form->Handle();
    std::vector<std::string> before;
    for (const Designed& control : designedControls)
        before.push_back(Describe(PlaceOf(native.Find(control.name))));
    EXPECT_FALSE(HasScrollBar(form, WS_HSCROLL));
    EXPECT_FALSE(HasScrollBar(form, WS_VSCROLL));

    // The contents reach 329 pixels right (the receipt and self-test
    // buttons) and 240 down (the web address).
    const struct {
        int width, height;
        bool horizontal, vertical;
    } sizes[] = {{200, 150, true, true}, {600, 500, false, false}, {600, 200, false, true},
                 {250, 500, true, false}, {designedWindow.width, designedWindow.height, false, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SetWindowPos(form, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
        native.Pump();
        RECT outer{};
        GetWindowRect(form, &outer);
        ASSERT_EQ(Describe(outer), Describe(designedWindow.left, designedWindow.top, size.width, size.height));
        EXPECT_EQ(HasScrollBar(form, WS_HSCROLL), size.horizontal);
        EXPECT_EQ(HasScrollBar(form, WS_VSCROLL), size.vertical);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(Describe(PlaceOf(native.Find(designedControls[i].name))), before[i]) << designedControls[i].name;
    }
}

TEST_F(FormLayoutTest, ScrollingMovesTheViewAndALargerWindowShowsAllAgain)
{
    HWND form = native.form->Handle();
    const Designed& receipt = DesignOf("Button1");
    HWND button = native.Find(receipt.name);
    const std::string designedPlace = Describe(receipt.left, receipt.top, receipt.width, receipt.height);
    SetWindowPos(form, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    native.Pump();
    SendMessageW(form, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(form, WM_HSCROLL, SB_LINEDOWN, 0);
    SendMessageW(form, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Describe(PlaceOf(button)), Describe(receipt.left - 16, receipt.top - 8, receipt.width, receipt.height))
        << "8 pixels a step";
    SendMessageW(form, WM_VSCROLL, SB_BOTTOM, 0);
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(PlaceOf(native.Find("Label2")).bottom, client.bottom) << "scrolled to the end of the contents";
    SendMessageW(form, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(PlaceOf(button).top, receipt.top);

    SetWindowPos(form, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    native.Pump();
    EXPECT_EQ(Describe(PlaceOf(button)), designedPlace);
}

TEST_F(FormLayoutTest, AnotherDensityScalesTheWindowItsControlsAndFonts)
{
    HWND form = native.form->Handle();
    const int left = designedWindow.left;
    const int top = designedWindow.top;
    // Twice the density: every design pixel becomes two.
    RECT proposed{left, top, left + 2 * designedWindow.width, top + 2 * designedWindow.height};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&proposed));
    native.Pump();
    RECT outer{};
    GetWindowRect(form, &outer);
    EXPECT_EQ(Describe(outer), Describe(proposed));
    for (const Designed& control : designedControls) {
        SCOPED_TRACE(control.name);
        HWND handle = native.Find(control.name);
        const RECT place = PlaceOf(handle);
        EXPECT_EQ(place.left, 2 * control.left);
        EXPECT_EQ(place.top, 2 * control.top);
        if (control.kind != DesignedKind::Label) {
            EXPECT_EQ(place.right - place.left, 2 * control.width);
            EXPECT_EQ(place.bottom - place.top, 2 * control.height);
        }
        EXPECT_EQ(FontOf(handle).lfHeight, -2 * control.fontHeight);
    }

    RECT designedRect{left, top, left + designedWindow.width, top + designedWindow.height};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&designedRect));
    native.Pump();
    const Designed& selfTest = DesignOf("Button6");
    EXPECT_EQ(Describe(PlaceOf(native.Find(selfTest.name))),
              Describe(selfTest.left, selfTest.top, selfTest.width, selfTest.height));
    EXPECT_EQ(FontOf(native.Find("Label1")).lfHeight, -DesignOf("Label1").fontHeight);
}

TEST_F(FormLayoutTest, WindowShowsTheIconMadeFromTheLinuxPicture)
{
    const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(native.form->Handle(), GCLP_HICON));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconPicture(icon), XpmPicture());
}

// The stored description as form1.rc lays it out: 16-bit units, texts ended
// by a zero.
std::vector<std::uint16_t> Units(std::initializer_list<std::wstring> texts, std::initializer_list<int> numbers)
{
    std::vector<std::uint16_t> units;
    for (const std::wstring& text : texts) {
        units.insert(units.end(), text.begin(), text.end());
        units.push_back(0);
    }
    for (const int number : numbers)
        units.push_back(static_cast<std::uint16_t>(number));
    return units;
}

TEST(FormDescription, IsReadAsStoredAndRefusedWhenCutOrOfAnUnknownKind)
{
    std::vector<std::uint16_t> units = Units({L"F", L"Caption", L"Face"}, {1, 2, 300, 200, 11});
    const std::size_t windowEnd = units.size();
    for (const std::uint16_t unit : Units({}, {3})) units.push_back(unit);
    for (const std::uint16_t unit : Units({L"E", L"\u00C7"}, {5, -6, 7, 8, 9, 1, -1})) units.push_back(unit);

    const FormDescription form = ReadFormDescription(units.data(), 2 * units.size());
    EXPECT_EQ(form.caption, L"Caption");
    EXPECT_EQ(form.fontName, L"Face");
    EXPECT_EQ(form.width, 300);
    ASSERT_EQ(form.controls.size(), 1u);
    const DesignedControl& control = form.controls[0];
    EXPECT_EQ(control.kind, ControlKind::Edit);
    EXPECT_EQ(control.text, L"\u00C7");
    EXPECT_EQ(control.top, -6);
    EXPECT_TRUE(control.bold);
    EXPECT_EQ(control.tabOrder, -1);

    EXPECT_TRUE(ReadFormDescription(units.data(), 2 * windowEnd).controls.empty());
    for (std::size_t cut = 0; cut < units.size(); ++cut) {
        if (cut != windowEnd) {
            EXPECT_THROW(ReadFormDescription(units.data(), 2 * cut), std::runtime_error) << cut << " units";
        }
    }
    units[windowEnd] = 4;
    EXPECT_THROW(ReadFormDescription(units.data(), 2 * units.size()), std::runtime_error);
}

}  // namespace
}  // namespace rq::test
