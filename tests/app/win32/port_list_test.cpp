// The port field's list of the ports present, driven from the keyboard and
// the mouse, with the ports from a fixed table instead of the system's; and
// once with the system's own lookup, which under Wine shows Wine's ports.

#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "form_design.h"
#include "system_ports.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

const std::vector<std::string> tableLines = {
    "COM3 - USB Serial Port (FTDI)",
    "COM12 - USB-SERIAL CH340 (wch.cn) - sem permissão de escrita",
    "LPT1 - Printer Port",
};

class PortListTest : public WindowTest {
protected:
    void SetUp() override
    {
        lookup = [this] {
            ++lookups;
            return ports;
        };
        WindowTest::SetUp();
        // Anything sent by mistake lands here, never on a port.
        SetField(port);
        MouseClick(Edit1(), 4, 10);
        ASSERT_EQ(FocusName(), "Edit1");
    }

    RECT ScreenRect(HWND window) const
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    int LineWidth(const std::string& line) const
    {
        HWND list = PortList();
        HDC context = GetDC(list);
        const HGDIOBJ previous =
            SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
        const std::wstring text = Wide(line);
        SIZE extent{};
        GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(context, previous);
        ReleaseDC(list, context);
        return extent.cx;
    }

    // The cursor's place in the field.
    int Cursor() const
    {
        DWORD start = 0, end = 0;
        SendMessageW(Edit1(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return static_cast<int>(end);
    }

    // Nothing was sent: no action ran on the field's text.
    void ExpectNothingSent() const
    {
        EXPECT_FALSE(Exists(port));
        EXPECT_EQ(OpenBox(), nullptr);
    }

    void Down() const { Press(VK_DOWN, false, true); }
    void Up() const { Press(VK_UP, false, true); }

    std::vector<PresentPort> ports = {
        {"COM3", "USB Serial Port (FTDI)", {}},
        {"COM12", "USB-SERIAL CH340 (wch.cn)", {false, ""}},
        {"LPT1", "Printer Port", {}},
    };
    int lookups = 0;
    const std::string port = dir / "port.bin";
};

TEST_F(PortListTest, DownOpensTheListOfThePortsUnderTheField)
{
    EXPECT_EQ(PortList(), nullptr);
    Down();
    ASSERT_NE(PortList(), nullptr);
    EXPECT_EQ(PortListLines(), tableLines);
    EXPECT_EQ(PortListCurrent(), tableLines[0]);
    // Under the field, as wide as its lines, moved left only to stay on the screen.
    const RECT field = ScreenRect(Edit1());
    const RECT list = ScreenRect(PortList());
    EXPECT_EQ(list.top, field.bottom);
    EXPECT_LE(list.left, field.left);
    EXPECT_TRUE(list.right <= GetSystemMetrics(SM_CXSCREEN) || list.left == field.left);
    RECT inside{};
    GetClientRect(PortList(), &inside);
    for (const std::string& line : tableLines)
        EXPECT_GE(inside.right, LineWidth(line)) << line;
    EXPECT_EQ(FocusName(), "Edit1") << "the field keeps the focus";
    EXPECT_EQ(GetActiveWindow(), form->Handle()) << "and the form the activation";
    EXPECT_EQ(Field(), port);
    EXPECT_EQ(lookups, 1);
}

TEST_F(PortListTest, AltDownOpensItAndEscapeOrAltDownClosesIt)
{
    for (const WORD closing : {VK_ESCAPE, VK_DOWN, VK_UP}) {
        PressWithAlt(VK_DOWN, true);
        ASSERT_EQ(PortListLines(), tableLines);
        if (closing == VK_ESCAPE)
            Press(VK_ESCAPE);
        else
            PressWithAlt(closing, true);
        EXPECT_EQ(PortList(), nullptr) << "key " << closing;
        EXPECT_EQ(Field(), port);
        EXPECT_EQ(FocusName(), "Edit1");
    }
    // Alt let go after Alt+Down is no press of Alt alone: no menu takes the keys.
    PressWithAlt(VK_DOWN, true);
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetCurrentThreadId(), &thread);
    EXPECT_FALSE(thread.flags & GUI_INMENUMODE);
    Down();
    EXPECT_EQ(PortListCurrent(), tableLines[1]);
    Press(VK_ESCAPE);
    EXPECT_EQ(PortList(), nullptr);

    Press(VK_ESCAPE);  // and with no list, Escape still does nothing
    EXPECT_EQ(FocusName(), "Edit1");
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    ExpectNothingSent();
}

TEST_F(PortListTest, EnterPutsExactlyTheChosenNameInTheField)
{
    Down();
    Down();
    EXPECT_EQ(PortListCurrent(), tableLines[1]);
    Press(VK_RETURN);
    EXPECT_EQ(PortList(), nullptr);
    EXPECT_EQ(Field(), "COM12");
    EXPECT_EQ(Cursor(), 5) << "the cursor after the name";
    ExpectNothingSent();

    // Opened on a name of the list, the list starts on it; the moves stop at its ends.
    SetField("lpt1");
    Down();
    EXPECT_EQ(PortListCurrent(), tableLines[2]);
    Down();
    EXPECT_EQ(PortListCurrent(), tableLines[2]);
    Press(VK_PRIOR, false, true);
    EXPECT_EQ(PortListCurrent(), tableLines[0]);
    Press(VK_NEXT, false, true);
    Up();
    Press(VK_RETURN, false, true);  // the keypad's Enter
    EXPECT_EQ(Field(), "COM12");

    // A held Enter chooses once, and the rest of it does nothing in the field.
    Down();
    Hold(VK_RETURN, 5);
    EXPECT_EQ(PortList(), nullptr);
    EXPECT_EQ(Field(), "COM12");
    ExpectNothingSent();
}

TEST_F(PortListTest, ClickOnALineChoosesIt)
{
    Down();
    HWND list = PortList();
    ASSERT_NE(list, nullptr);
    RECT line{};
    SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&line));
    // The pointer over a line makes it the current one; a click chooses it.
    PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(line.left + 4, (line.top + line.bottom) / 2));
    Pump();
    EXPECT_EQ(PortListCurrent(), tableLines[2]);
    EXPECT_EQ(FocusName(), "Edit1");
    MouseClick(list, line.left + 4, (line.top + line.bottom) / 2);
    EXPECT_EQ(PortList(), nullptr);
    EXPECT_EQ(Field(), "LPT1");
    EXPECT_EQ(FocusName(), "Edit1");
    ExpectNothingSent();
}

TEST_F(PortListTest, TypingEditsTheFieldAndKeepsTheLinesThatHoldIt)
{
    SetField("");
    Down();
    ASSERT_NE(PortList(), nullptr);
    const RECT place = ScreenRect(PortList());
    Type(L"usb");
    EXPECT_EQ(Field(), "usb");
    const RECT now = ScreenRect(PortList());
    EXPECT_TRUE(EqualRect(&now, &place)) << "the list does not jump as one types";
    EXPECT_EQ(PortListLines(), (std::vector<std::string>{tableLines[0], tableLines[1]}));
    Type(L"-");
    EXPECT_EQ(PortListLines(), std::vector<std::string>{tableLines[1]});
    for (int i = 0; i < 4; ++i)
        Press(VK_BACK);
    EXPECT_EQ(Field(), "");
    EXPECT_EQ(PortListLines(), tableLines);

    Type(L"print");
    EXPECT_EQ(PortListLines(), std::vector<std::string>{tableLines[2]});
    Press(VK_LEFT, false, true);
    Press(VK_LEFT, false, true);
    EXPECT_EQ(Cursor(), 3) << "the cursor keys are the field's";
    Press(VK_RETURN);
    EXPECT_EQ(Field(), "LPT1");

    SetField("");
    Down();
    Type(L"xyz");
    EXPECT_EQ(PortListLines(), std::vector<std::string>{"nenhuma porta com esse texto"});
    EXPECT_EQ(PortListCurrent(), "(none)");
    Press(VK_RETURN);
    EXPECT_EQ(PortList(), nullptr);
    EXPECT_EQ(Field(), "xyz");
}

TEST_F(PortListTest, PortsAreLookedUpEachTimeItOpens)
{
    Down();
    Press(VK_ESCAPE);
    ports.push_back({"COM20", "Standard Serial over Bluetooth link (Microsoft)", {}});
    Down();
    EXPECT_EQ(lookups, 2);
    ASSERT_EQ(PortListLines().size(), 4u);
    EXPECT_EQ(PortListLines()[3], "COM20 - Standard Serial over Bluetooth link (Microsoft)");
    Press(VK_ESCAPE);

    ports.clear();
    Down();
    EXPECT_EQ(PortListLines(), std::vector<std::string>{"nenhuma porta encontrada"});
    EXPECT_EQ(PortListCurrent(), "(none)");
    Down();
    HWND list = PortList();
    ASSERT_NE(list, nullptr);
    MouseClick(list, 4, 4);
    EXPECT_EQ(PortList(), list) << "a click on that line chooses nothing";
    Press(VK_RETURN);
    EXPECT_EQ(PortList(), nullptr);
    EXPECT_EQ(Field(), port);
}

TEST_F(PortListTest, TabClosesTheListAndMovesOn)
{
    const std::vector<std::string> tabOrder = DesignedTabOrder();
    std::size_t field = 0;
    while (tabOrder[field] != "Edit1")
        ++field;
    Down();
    Press(VK_TAB);
    EXPECT_EQ(PortList(), nullptr);
    EXPECT_EQ(FocusName(), tabOrder[(field + 1) % tabOrder.size()]);
    EXPECT_EQ(Field(), port);
    ExpectNothingSent();
}

// Whatever takes the field's focus or the form's place closes the list: a
// button clicked, the form moved.
TEST_F(PortListTest, AClickElsewhereOrTheFormMovingClosesIt)
{
    Down();
    ASSERT_NE(PortList(), nullptr);
    MouseClick(form->Handle(), 2, 2);
    EXPECT_EQ(PortList(), nullptr) << "a click on the form";

    MouseClick(Edit1(), 4, 10);
    Down();
    ASSERT_NE(PortList(), nullptr);
    SetFocus(Find(L"Button6"));
    Pump();
    EXPECT_EQ(PortList(), nullptr) << "the focus elsewhere";

    MouseClick(Edit1(), 4, 10);
    Down();
    ASSERT_NE(PortList(), nullptr);
    RECT window = ScreenRect(form->Handle());
    SetWindowPos(form->Handle(), nullptr, window.left + 20, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(PortList(), nullptr) << "the form moved";
    ExpectNothingSent();
}

// The whole name, which the narrow field cuts, and the device a name of the
// system's reaches.
TEST_F(PortListTest, ToolTipShowsTheWholeNameAndWhereItLeads)
{
    struct Case {
        std::string field;
        std::string tip;
    };
    std::vector<Case> cases = {
        {"NUL", "NUL\nleva a \\Device\\Null neste sistema"},
        {"C:\\loja\\caixa1\\recibos\\impressora-do-balcao.bin", "C:\\loja\\caixa1\\recibos\\impressora-do-balcao.bin"},
        {"&recibo", "&recibo"},
        {"", "Campo vazio: a saída padrão do programa"},
    };
    // The ports of this Wine, and one that it does not have.
    for (const SystemPort& mapped : MappedPorts())
        cases.push_back({mapped.name, mapped.name + "\nleva a " + mapped.device + " neste sistema"});
    if (const std::string unmapped = UnmappedComName(); !unmapped.empty())
        cases.push_back({unmapped, unmapped});
    if (!Maps("COM12"))
        cases.push_back({"COM12", "COM12\nleva a \\\\.\\COM12 neste sistema"});
    for (const Case& c : cases) {
        SetField(c.field);
        EXPECT_EQ(ToolTip(), c.tip);
    }
    SetField("");
    Down();
    Press(VK_RETURN);
    EXPECT_EQ(ToolTip(), "COM3") << "a name chosen from the list";
}

// The tip as the pointer resting on the field shows it: its text, and how
// many lines tall it is.
TEST_F(PortListTest, ToolTipShowsItsLinesWhenThePointerRestsOnTheField)
{
    POINT before{};
    GetCursorPos(&before);
    const RECT field = ScreenRect(Edit1());
    const auto shown = [&](const std::string& name) {
        SetField(name);
        SetCursorPos(before.x, before.y);
        Pump();
        SetCursorPos((field.left + field.right) / 2, (field.top + field.bottom) / 2);
        HWND tip = ToolTipWindow();
        for (int wait = 0; wait < 250 && !IsWindowVisible(tip); ++wait) {
            Pump();
            Sleep(20);
        }
        RECT place{};
        GetWindowRect(tip, &place);
        const std::string seen = IsWindowVisible(tip) ? Utf8(WindowText(tip)) : "(not shown)";
        SendMessageW(tip, TTM_POP, 0, 0);
        return std::make_pair(seen, place.bottom - place.top);
    };
    const auto [oneLine, oneHeight] = shown("recibo.bin");
    const auto [twoLines, twoHeight] = shown("NUL");
    SetCursorPos(before.x, before.y);
    EXPECT_EQ(oneLine, "recibo.bin");
    EXPECT_EQ(twoLines, "NUL\nleva a \\Device\\Null neste sistema");
    EXPECT_GT(twoHeight, oneHeight + oneHeight / 3) << "the device on a line of its own";
}

// The form's own lookup is the system's: under Wine, the serial ports it maps
// and the devices of the Ports class set up here.
TEST(PortListOfTheSystem, ShowsThePortsThatWindowsKnows)
{
    const FakePortDevices devices;
    struct SystemWindow : WindowDriver {
        SystemWindow() { Start(); }
        ~SystemWindow() { form.reset(); }
    } window;
    SetFocus(window.Edit1());
    window.SetField("COM7");
    window.Press(VK_DOWN, false, true);
    EXPECT_EQ(window.PortListLines(), devices.ExpectedLines());
    EXPECT_EQ(window.PortListCurrent(), "COM7 - USB Serial Port (FTDI)");
    window.Press(VK_ESCAPE);
}

}  // namespace
}  // namespace rq::test
