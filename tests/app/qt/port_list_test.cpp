// The port field's list of the ports present, driven from the keyboard and
// the mouse, with the ports from a fixed table instead of the system's.

#include <string>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>

#include "form_design.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

const std::vector<std::string> tableLines = {
    "/dev/ttyUSB0 - FT232R USB UART (FTDI)",
    "/dev/usb/lp0 - impressora USB (Torvi RQ-4700) - sem permissão de escrita (grupo lp)",
    "COM1 - /dev/ttyS0, porta serial da placa-mãe",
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
        Edit1()->setFocus(Qt::MouseFocusReason);
    }

    // The list while it is open, or null.
    static QListWidget* List() { return qobject_cast<QListWidget*>(QApplication::activePopupWidget()); }

    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        if (QListWidget* list = List()) {
            for (int row = 0; row < list->count(); ++row)
                lines.push_back(list->item(row)->text().toStdString());
        }
        return lines;
    }

    static std::string Current()
    {
        QListWidget* list = List();
        return list && list->currentItem() ? list->currentItem()->text().toStdString() : "(none)";
    }

    void Type(const char* text) const
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(form->windowHandle(), *c);
    }

    std::string Field() const { return Edit1()->text().toStdString(); }

    // Nothing was sent: no action ran on the field's text.
    void ExpectNothingSent() const
    {
        EXPECT_FALSE(Exists(port));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    std::vector<PresentPort> ports = {
        {"/dev/ttyUSB0", "FT232R USB UART (FTDI)", {}},
        {"/dev/usb/lp0", "impressora USB (Torvi RQ-4700)", {false, "lp"}},
        {"COM1", "/dev/ttyS0, porta serial da placa-mãe", {}},
    };
    int lookups = 0;
    const std::string port = dir / "port.bin";
};

TEST_F(PortListTest, DownOpensTheListOfThePortsUnderTheField)
{
    EXPECT_EQ(List(), nullptr);
    Press(Qt::Key_Down);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(Lines(), tableLines);
    EXPECT_EQ(Current(), tableLines[0]);
    // Under the field, as wide as its lines, moved left only to stay on the screen.
    const QPoint under = Edit1()->mapToGlobal(QPoint(0, Edit1()->height()));
    const QRect screen = Edit1()->screen()->availableGeometry();
    EXPECT_EQ(List()->geometry().top(), under.y());
    EXPECT_LE(List()->geometry().left(), under.x());
    EXPECT_TRUE(List()->geometry().right() <= screen.right() || List()->geometry().left() == under.x());
    EXPECT_GE(List()->width(), List()->sizeHintForColumn(0));
    EXPECT_EQ(FocusName(), "Edit1") << "the field keeps the focus";
    EXPECT_EQ(Field(), port);
    EXPECT_EQ(lookups, 1);
}

TEST_F(PortListTest, AltDownOpensItAndEscapeOrAltDownClosesIt)
{
    for (const Qt::Key closing : {Qt::Key_Escape, Qt::Key_Down}) {
        Press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_EQ(Lines(), tableLines);
        Press(closing, closing == Qt::Key_Down ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_EQ(List(), nullptr);
        EXPECT_EQ(Field(), port);
        EXPECT_EQ(FocusName(), "Edit1");
    }
    Press(Qt::Key_Escape);  // and with no list, Escape still does nothing
    EXPECT_EQ(FocusName(), "Edit1");
    ExpectNothingSent();
}

TEST_F(PortListTest, EnterPutsExactlyTheChosenNameInTheField)
{
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(Current(), tableLines[1]);
    Press(Qt::Key_Return);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(Field(), "/dev/usb/lp0");
    ExpectNothingSent();

    // Opened on a name of the list, the list starts on it.
    SetField("com1");
    Press(Qt::Key_Down);
    EXPECT_EQ(Current(), tableLines[2]);
    Press(Qt::Key_Up);
    Press(Qt::Key_Enter);
    EXPECT_EQ(Field(), "/dev/usb/lp0");
}

TEST_F(PortListTest, ClickOnALineChoosesIt)
{
    Press(Qt::Key_Down);
    QListWidget* list = List();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(Field(), "COM1");
    ExpectNothingSent();
}

TEST_F(PortListTest, TypingEditsTheFieldAndKeepsTheLinesThatHoldIt)
{
    SetField("");
    Press(Qt::Key_Down);
    ASSERT_NE(List(), nullptr);
    const QRect place = List()->geometry();
    Type("usb");
    EXPECT_EQ(Field(), "usb");
    EXPECT_EQ(List()->geometry(), place) << "the list does not jump as one types";
    EXPECT_EQ(Lines(), (std::vector<std::string>{tableLines[0], tableLines[1]}));
    Type("/");
    EXPECT_EQ(Lines(), std::vector<std::string>{tableLines[1]});
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Backspace);
    EXPECT_EQ(Field(), "");
    EXPECT_EQ(Lines(), tableLines);

    Type("ttys");
    EXPECT_EQ(Lines(), std::vector<std::string>{tableLines[2]});
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);
    EXPECT_EQ(Edit1()->cursorPosition(), 2) << "the cursor keys are the field's";
    Press(Qt::Key_Return);
    EXPECT_EQ(Field(), "COM1");

    SetField("");
    Press(Qt::Key_Down);
    Type("xyz");
    EXPECT_EQ(Lines(), std::vector<std::string>{"nenhuma porta com esse texto"});
    Press(Qt::Key_Return);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(Field(), "xyz");
}

TEST_F(PortListTest, PortsAreLookedUpEachTimeItOpens)
{
    Press(Qt::Key_Down);
    Press(Qt::Key_Escape);
    ports.push_back({"/dev/ttyACM0", "Uno (CDC ACM) (Arduino SA)", {}});
    Press(Qt::Key_Down);
    EXPECT_EQ(lookups, 2);
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[3], "/dev/ttyACM0 - Uno (CDC ACM) (Arduino SA)");
    Press(Qt::Key_Escape);

    ports.clear();
    Press(Qt::Key_Down);
    EXPECT_EQ(Lines(), std::vector<std::string>{"nenhuma porta encontrada"});
    EXPECT_FALSE(List()->item(0)->flags() & Qt::ItemIsEnabled);
    Press(Qt::Key_Return);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(Field(), port);
}

TEST_F(PortListTest, TabClosesTheListAndMovesOn)
{
    const std::vector<std::string> tabOrder = DesignedTabOrder();
    std::size_t field = 0;
    while (tabOrder[field] != "Edit1")
        ++field;
    Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(FocusName(), tabOrder[(field + 1) % tabOrder.size()]);
    EXPECT_EQ(Field(), port);
    ExpectNothingSent();
}

// The whole name, which the narrow field cuts, and the device a COM or LPT
// name reaches.
TEST_F(PortListTest, ToolTipShowsTheWholeNameAndWhereItLeads)
{
    const auto tip = [this] {
        return QTextDocumentFragment::fromHtml(Edit1()->toolTip())
            .toPlainText()
            .replace(QChar::LineSeparator, QLatin1Char('\n'))
            .toStdString();
    };
    const struct {
        const char* field;
        const char* tip;
    } cases[] = {
        {"COM1", "COM1\nleva a /dev/ttyS0 neste sistema"},
        {"LPT2", "LPT2\nleva a /dev/lp1 neste sistema"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP45-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP45-if00-port0"},
        {"<b>recibo</b>", "<b>recibo</b>"},
        {"", "Campo vazio: a saída padrão do programa"},
    };
    for (const auto& c : cases) {
        SetField(c.field);
        EXPECT_EQ(tip(), c.tip);
    }
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_EQ(tip(), "/dev/ttyUSB0") << "a name chosen from the list";
}

}  // namespace
}  // namespace rq::test
