#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "first_receipt.h"
#include "form_design.h"
#include "tool_commands.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

const std::vector<std::string> tabOrder = DesignedTabOrder();

using KeyboardTest = WindowTest;

std::string Next(std::size_t index, int step)
{
    return tabOrder[(index + tabOrder.size() + static_cast<std::size_t>(step)) % tabOrder.size()];
}

TEST_F(KeyboardTest, FocusStartsOnTheReceiptButton) { EXPECT_EQ(FocusName(), "Button1"); }

TEST_F(KeyboardTest, SpaceAndEnterAtStartSendTheReceiptToTheFieldsPort)
{
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        const std::string path = dir / (std::string(key.name) + ".bin");
        SetField(path);
        ASSERT_EQ(FocusName(), "Button1");
        Press(key.key);
        ASSERT_TRUE(Exists(path));
        const std::string firstLine = FirstReceipt("", "")[0];
        EXPECT_EQ(ReadFile(path).compare(0, firstLine.size(), firstLine), 0);
    }
}

// One press, one action: a key held down on Gaveta while the system repeats
// it pulses the drawer once, and the next press once more. The terminal
// keeps every byte that reached it, however many clicks there were.
TEST_F(KeyboardTest, AHeldKeyClicksOnceAndTheNextPressAgain)
{
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    const ToolCommand& pulse = ToolCommandNamed("DrawerPulse");
    PseudoTerminal terminal;
    SetField(terminal.DeviceName());
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        Button(pulse.button)->setFocus(Qt::TabFocusReason);
        Hold(key.key, 10);
        EXPECT_EQ(Hex(terminal.Take()), pulse.Hex());
        Press(key.key);
        EXPECT_EQ(Hex(terminal.Take()), pulse.Hex());
        EXPECT_EQ(FocusName(), pulse.button);
    }
}

TEST_F(KeyboardTest, TabAndShiftTabFollowTheTabOrder)
{
    for (std::size_t i = 1; i <= tabOrder.size(); ++i) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(FocusName(), Next(0, static_cast<int>(i)));
    }
    for (std::size_t i = 1; i <= tabOrder.size(); ++i) {
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(FocusName(), Next(0, -static_cast<int>(i)));
    }
}

TEST_F(KeyboardTest, ArrowsOnAButtonMoveAlongTheTabOrder)
{
    const struct {
        Qt::Key key;
        int step;
    } arrows[] = {{Qt::Key_Left, -1}, {Qt::Key_Up, -1}, {Qt::Key_Right, 1}, {Qt::Key_Down, 1}};
    for (std::size_t i = 0; i < tabOrder.size(); ++i) {
        if (tabOrder[i] == "Edit1")
            continue;
        for (const auto& arrow : arrows) {
            SCOPED_TRACE(tabOrder[i] + " key " + std::to_string(arrow.key));
            Find<QWidget>(tabOrder[i].c_str())->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(FocusName(), tabOrder[i]);
            Press(arrow.key);
            EXPECT_EQ(FocusName(), Next(i, arrow.step));
        }
    }
}

// Down is the field's list of ports (port_list_test.cpp); the other arrows
// move the cursor and nothing else.
TEST_F(KeyboardTest, ArrowsInTheFieldMoveTheCursorOnly)
{
    Edit1()->setFocus(Qt::MouseFocusReason);
    Edit1()->setCursorPosition(2);
    Press(Qt::Key_Left);
    EXPECT_EQ(Edit1()->cursorPosition(), 1);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    EXPECT_EQ(Edit1()->cursorPosition(), 3);
    Press(Qt::Key_Up);
    EXPECT_EQ(FocusName(), "Edit1");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Edit1()->cursorPosition(), 3);
}

// No default or cancel button: Enter in the field and Escape anywhere leave
// everything as it was, and nothing is sent.
TEST_F(KeyboardTest, EnterInTheFieldAndEscapeDoNothing)
{
    const std::string path = dir / "port.bin";
    SetField(path);
    for (const Designed& control : designedControls) {
        if (control.kind == DesignedKind::Button) {
            EXPECT_FALSE(Button(control.name)->isDefault()) << control.name;
        }
    }
    const struct {
        const char* focus;
        Qt::Key key;
    } presses[] = {{"Edit1", Qt::Key_Return}, {"Edit1", Qt::Key_Enter}, {"Edit1", Qt::Key_Escape},
                   {"Button1", Qt::Key_Escape}, {"Button6", Qt::Key_Escape}};
    for (const auto& press : presses) {
        SCOPED_TRACE(std::string(press.focus) + " key " + std::to_string(press.key));
        Find<QWidget>(press.focus)->setFocus(Qt::TabFocusReason);
        Press(press.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(FocusName(), press.focus);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(Edit1()->text().toStdString(), path);
        EXPECT_FALSE(Exists(path));
    }
}

TEST_F(KeyboardTest, FieldSelectsItsWholeTextUnlessFocusedByTheMouse)
{
    const struct {
        const char* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {{"Button5", Qt::Key_Tab, Qt::NoModifier},
                {"Button6", Qt::Key_Tab, Qt::ShiftModifier},
                {"Button5", Qt::Key_Right, Qt::NoModifier},
                {"Button6", Qt::Key_Up, Qt::NoModifier}};
    for (const auto& way : ways) {
        SCOPED_TRACE(std::string(way.from) + " key " + std::to_string(way.key));
        Find<QWidget>(way.from)->setFocus(Qt::TabFocusReason);
        Press(way.key, way.modifiers);
        ASSERT_EQ(FocusName(), "Edit1");
        EXPECT_EQ(Edit1()->selectedText().toStdString(), DesignOf("Edit1").text);
    }

    Button("Button1")->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(Edit1(), Qt::LeftButton, Qt::NoModifier, QPoint(4, Edit1()->height() / 2));
    ASSERT_EQ(FocusName(), "Edit1");
    EXPECT_FALSE(Edit1()->hasSelectedText());
}

}  // namespace
}  // namespace rq::test
