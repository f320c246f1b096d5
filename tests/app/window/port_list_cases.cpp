// The port field's list of the ports present, on every window, driven from
// the keyboard and the mouse, with the ports from a fixed table instead of
// the system's: each system's table names ports as that system does.

#include <cctype>
#include <string>
#include <vector>

#include "form_design.h"
#include "window_fixture.h"

#ifdef _WIN32
#include "system_ports.h"
#endif

namespace rq::test {
namespace {

struct PortTable {
    std::vector<PresentPort> ports;
    std::vector<std::string> lines;  // as the list shows the ports
    const char* narrowsToSecond;     // typed after "usb", only the second line holds it
    const char* picksThird;          // typed alone, only the third line holds it
    PresentPort added;               // plugged in while the list is closed
    const char* addedLine;
};

#ifdef _WIN32
const PortTable table = {
    {
        {"COM3", "USB Serial Port (FTDI)", {}},
        {"COM12", "USB-SERIAL CH340 (wch.cn)", {false, ""}},
        {"LPT1", "Printer Port", {}},
    },
    {
        "COM3 - USB Serial Port (FTDI)",
        "COM12 - USB-SERIAL CH340 (wch.cn) - sem permissão de escrita",
        "LPT1 - Printer Port",
    },
    "-",
    "print",
    {"COM20", "Standard Serial over Bluetooth link (Microsoft)", {}},
    "COM20 - Standard Serial over Bluetooth link (Microsoft)",
};
#else
const PortTable table = {
    {
        {"/dev/ttyUSB0", "FT232R USB UART (FTDI)", {}},
        {"/dev/usb/lp0", "impressora USB (Torvi RQ-4700)", {false, "lp"}},
        {"COM1", "/dev/ttyS0, porta serial da placa-mãe", {}},
    },
    {
        "/dev/ttyUSB0 - FT232R USB UART (FTDI)",
        "/dev/usb/lp0 - impressora USB (Torvi RQ-4700) - sem permissão de escrita (grupo lp)",
        "COM1 - /dev/ttyS0, porta serial da placa-mãe",
    },
    "/",
    "ttys",
    {"/dev/ttyACM0", "Uno (CDC ACM) (Arduino SA)", {}},
    "/dev/ttyACM0 - Uno (CDC ACM) (Arduino SA)",
};
#endif

const std::vector<std::string>& lines = table.lines;

std::string Cursor(std::size_t at) { return std::to_string(at) + "-" + std::to_string(at); }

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
        window.SetField(port);
        window.ClickField(4);
        ASSERT_EQ(window.FocusName(), "Edit1");
    }

    // Nothing was sent: no action ran on the field's text.
    void ExpectNothingSent() const
    {
        EXPECT_FALSE(Exists(port));
        EXPECT_FALSE(window.BoxOpen());
    }

    std::vector<PresentPort> ports = table.ports;
    int lookups = 0;
    const std::string port = dir / "port.bin";
};

TEST_F(PortListTest, DownOpensTheListOfThePortsUnderTheField)
{
    EXPECT_FALSE(window.PortListOpen());
    window.Press(Key::Down);
    ASSERT_TRUE(window.PortListOpen());
    EXPECT_EQ(window.PortListLines(), lines);
    EXPECT_EQ(window.PortListCurrent(), lines[0]);
    // Under the field, as wide as its lines, moved left only to stay on the screen.
    const ScreenRect field = window.FieldPlace();
    const ScreenRect list = window.PortListPlace();
    EXPECT_EQ(list.top, field.bottom);
    EXPECT_LE(list.left, field.left);
    EXPECT_TRUE(list.right <= window.ScreenRoom().right || list.left == field.left);
    EXPECT_TRUE(window.PortListShowsWholeLines());
    EXPECT_EQ(window.FocusName(), "Edit1") << "the field keeps the focus";
    EXPECT_TRUE(window.Active()) << "and the form the activation";
    EXPECT_EQ(window.Field(), port);
    EXPECT_EQ(lookups, 1);
}

TEST_F(PortListTest, AltDownOpensItAndEscapeOrAltDownClosesIt)
{
    for (const Key closing : {Key::Escape, Key::AltDown, Key::AltUp}) {
        SCOPED_TRACE(KeyName(closing));
        window.Press(Key::AltDown);
        ASSERT_EQ(window.PortListLines(), lines);
        window.Press(closing);
        EXPECT_FALSE(window.PortListOpen());
        EXPECT_EQ(window.Field(), port);
        EXPECT_EQ(window.FocusName(), "Edit1");
    }
    // Alt let go after Alt+Down is no press of Alt alone: no menu takes the keys.
    window.Press(Key::AltDown);
    EXPECT_FALSE(window.MenuHasTheKeys());
    window.Press(Key::Down);
    EXPECT_EQ(window.PortListCurrent(), lines[1]);
    window.Press(Key::Escape);
    EXPECT_FALSE(window.PortListOpen());

    window.Press(Key::Escape);  // and with no list, Escape still does nothing
    EXPECT_EQ(window.FocusName(), "Edit1");
    EXPECT_TRUE(window.Visible());
    ExpectNothingSent();
}

TEST_F(PortListTest, EnterPutsExactlyTheChosenNameInTheField)
{
    const std::string& second = table.ports[1].name;
    window.Press(Key::Down);
    window.Press(Key::Down);
    EXPECT_EQ(window.PortListCurrent(), lines[1]);
    window.Press(Key::Enter);
    EXPECT_FALSE(window.PortListOpen());
    EXPECT_EQ(window.Field(), second);
    EXPECT_EQ(window.FieldSelection(), Cursor(second.size())) << "the cursor after the name";
    ExpectNothingSent();

    // Opened on a name of the list, in any letter case, the list starts on
    // it; the moves stop at its ends.
    std::string third = table.ports[2].name;
    for (char& letter : third)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    window.SetField(third);
    window.Press(Key::Down);
    EXPECT_EQ(window.PortListCurrent(), lines[2]);
    window.Press(Key::Down);
    EXPECT_EQ(window.PortListCurrent(), lines[2]);
    window.Press(Key::PageUp);
    EXPECT_EQ(window.PortListCurrent(), lines[0]);
    window.Press(Key::PageDown);
    window.Press(Key::Up);
    window.Press(Key::KeypadEnter);
    EXPECT_EQ(window.Field(), second);

    // A held Enter chooses once, and the rest of it does nothing in the field.
    window.Press(Key::Down);
    window.Hold(Key::Enter, 5);
    EXPECT_FALSE(window.PortListOpen());
    EXPECT_EQ(window.Field(), second);
    ExpectNothingSent();
}

TEST_F(PortListTest, ClickOnALineChoosesIt)
{
    window.Press(Key::Down);
    ASSERT_TRUE(window.PortListOpen());
    // The pointer over a line makes it the current one; a click chooses it.
    window.PointAtPortLine(2);
    EXPECT_EQ(window.PortListCurrent(), lines[2]);
    EXPECT_EQ(window.FocusName(), "Edit1");
    window.ClickPortLine(2);
    EXPECT_FALSE(window.PortListOpen());
    EXPECT_EQ(window.Field(), table.ports[2].name);
    EXPECT_EQ(window.FocusName(), "Edit1");
    ExpectNothingSent();
}

TEST_F(PortListTest, TypingEditsTheFieldAndKeepsTheLinesThatHoldIt)
{
    window.SetField("");
    window.Press(Key::Down);
    ASSERT_TRUE(window.PortListOpen());
    const ScreenRect place = window.PortListPlace();
    window.Type("usb");
    EXPECT_EQ(window.Field(), "usb");
    const ScreenRect now = window.PortListPlace();
    EXPECT_TRUE(now.left == place.left && now.top == place.top && now.right == place.right &&
                now.bottom == place.bottom)
        << "the list does not jump as one types";
    EXPECT_EQ(window.PortListLines(), (std::vector<std::string>{lines[0], lines[1]}));
    window.Type(table.narrowsToSecond);
    EXPECT_EQ(window.PortListLines(), std::vector<std::string>{lines[1]});
    for (int i = 0; i < 4; ++i)
        window.Press(Key::Backspace);
    EXPECT_EQ(window.Field(), "");
    EXPECT_EQ(window.PortListLines(), lines);

    const std::string picks = table.picksThird;
    window.Type(picks);
    EXPECT_EQ(window.PortListLines(), std::vector<std::string>{lines[2]});
    window.Press(Key::Left);
    window.Press(Key::Left);
    EXPECT_EQ(window.FieldSelection(), Cursor(picks.size() - 2)) << "the cursor keys are the field's";
    window.Press(Key::Enter);
    EXPECT_EQ(window.Field(), table.ports[2].name);

    window.SetField("");
    window.Press(Key::Down);
    window.Type("xyz");
    EXPECT_EQ(window.PortListLines(), std::vector<std::string>{"nenhuma porta com esse texto"});
    EXPECT_EQ(window.PortListCurrent(), "(none)");
    window.Press(Key::Enter);
    EXPECT_FALSE(window.PortListOpen());
    EXPECT_EQ(window.Field(), "xyz");
}

TEST_F(PortListTest, PortsAreLookedUpEachTimeItOpens)
{
    window.Press(Key::Down);
    window.Press(Key::Escape);
    ports.push_back(table.added);
    window.Press(Key::Down);
    EXPECT_EQ(lookups, 2);
    ASSERT_EQ(window.PortListLines().size(), 4u);
    EXPECT_EQ(window.PortListLines()[3], table.addedLine);
    window.Press(Key::Escape);

    ports.clear();
    window.Press(Key::Down);
    EXPECT_EQ(window.PortListLines(), std::vector<std::string>{"nenhuma porta encontrada"});
    EXPECT_EQ(window.PortListCurrent(), "(none)");
    window.Press(Key::Down);
    EXPECT_EQ(window.PortListCurrent(), "(none)");
    window.ClickPortLine(0);
    EXPECT_TRUE(window.PortListOpen()) << "a click on that line chooses nothing";
    window.Press(Key::Enter);
    EXPECT_FALSE(window.PortListOpen());
    EXPECT_EQ(window.Field(), port);
}

TEST_F(PortListTest, TabClosesTheListAndMovesOn)
{
    const std::vector<std::string> tabOrder = DesignedTabOrder();
    std::size_t field = 0;
    while (tabOrder[field] != "Edit1")
        ++field;
    window.Press(Key::Down);
    window.Press(Key::Tab);
    EXPECT_FALSE(window.PortListOpen());
    EXPECT_EQ(window.FocusName(), tabOrder[(field + 1) % tabOrder.size()]);
    EXPECT_EQ(window.Field(), port);
    ExpectNothingSent();
}

// Whatever takes the field's focus or the form's place closes the list: a
// click on the form, the focus given elsewhere, the form moved.
TEST_F(PortListTest, AClickElsewhereOrTheFormMovingClosesIt)
{
    window.Press(Key::Down);
    ASSERT_TRUE(window.PortListOpen());
    window.ClickForm();
    EXPECT_FALSE(window.PortListOpen()) << "a click on the form";

    window.ClickField(4);
    window.Press(Key::Down);
    ASSERT_TRUE(window.PortListOpen());
    window.Focus("Button6");
    EXPECT_FALSE(window.PortListOpen()) << "the focus elsewhere";

    window.ClickField(4);
    window.Press(Key::Down);
    ASSERT_TRUE(window.PortListOpen());
    window.MoveForm(20);
    EXPECT_FALSE(window.PortListOpen()) << "the form moved";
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
        {"", "Campo vazio: a saída padrão do programa"},
#ifdef _WIN32
        {"NUL", "NUL\ncorresponde a \\Device\\Null neste sistema"},
        {"C:\\loja\\caixa1\\recibos\\impressora-do-balcao.bin", "C:\\loja\\caixa1\\recibos\\impressora-do-balcao.bin"},
        {"&recibo", "&recibo"},
#else
        {"COM1", "COM1\ncorresponde a /dev/ttyS0 neste sistema"},
        {"LPT2", "LPT2\ncorresponde a /dev/lp1 neste sistema"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP45-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP45-if00-port0"},
        {"<b>recibo</b>", "<b>recibo</b>"},
#endif
    };
#ifdef _WIN32
    // The ports of this Wine, and one that it does not have.
    for (const SystemPort& mapped : MappedPorts())
        cases.push_back({mapped.name, mapped.name + "\ncorresponde a " + mapped.device + " neste sistema"});
    if (const std::string unmapped = UnmappedComName(); !unmapped.empty())
        cases.push_back({unmapped, unmapped});
    if (!Maps("COM12"))
        cases.push_back({"COM12", "COM12\ncorresponde a \\\\.\\COM12 neste sistema"});
#endif
    for (const Case& c : cases) {
        window.SetField(c.field);
        EXPECT_EQ(window.ToolTip(), c.tip);
    }
    window.SetField("");
    window.Press(Key::Down);
    window.Press(Key::Enter);
    EXPECT_EQ(window.ToolTip(), table.ports[0].name) << "a name chosen from the list";
}

}  // namespace
}  // namespace rq::test
