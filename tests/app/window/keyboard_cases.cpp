// The window from the keyboard alone, on every window: where the focus
// starts and goes, what Space and Enter click, and the keys that do nothing.

#include <string>
#include <vector>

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

// The keys that click the button that has the focus.
const Key clickingKeys[] = {Key::Space, Key::Enter, Key::KeypadEnter};

TEST_F(KeyboardTest, FocusStartsOnTheReceiptButton) { EXPECT_EQ(window.FocusName(), "Button1"); }

TEST_F(KeyboardTest, SpaceAndEnterAtStartSendTheReceiptToTheFieldsPort)
{
    for (const Key key : clickingKeys) {
        SCOPED_TRACE(KeyName(key));
        const std::string path = dir / (KeyName(key) + ".bin");
        window.SetField(path);
        ASSERT_EQ(window.FocusName(), "Button1");
        window.Press(key);
        ASSERT_TRUE(Exists(path));
        const std::string firstLine = FirstReceipt("", "")[0];
        EXPECT_EQ(ReadFile(path).compare(0, firstLine.size(), firstLine), 0);
    }
}

// One press, one action: a key held down on Gaveta while the system repeats
// it pulses the drawer once, and the next press once more. The target keeps
// every byte that reached it, however many clicks there were.
TEST_F(KeyboardTest, AHeldKeyClicksOnceAndTheNextPressAgain)
{
    const ToolCommand& pulse = ToolCommandNamed("DrawerPulse");
    const auto target = window.MakeRecorder();
    window.SetField(target->FieldName());
    for (const Key key : clickingKeys) {
        SCOPED_TRACE(KeyName(key));
        window.Focus(pulse.button);
        window.Hold(key, 10);
        EXPECT_EQ(Hex(target->Take()), pulse.Hex());
        window.Press(key);
        EXPECT_EQ(Hex(target->Take()), pulse.Hex());
        EXPECT_EQ(window.FocusName(), pulse.button);
    }
}

TEST_F(KeyboardTest, TabAndShiftTabFollowTheTabOrder)
{
    for (std::size_t i = 1; i <= tabOrder.size(); ++i) {
        window.Press(Key::Tab);
        EXPECT_EQ(window.FocusName(), Next(0, static_cast<int>(i)));
    }
    for (std::size_t i = 1; i <= tabOrder.size(); ++i) {
        window.Press(Key::ShiftTab);
        EXPECT_EQ(window.FocusName(), Next(0, -static_cast<int>(i)));
    }
}

TEST_F(KeyboardTest, ArrowsOnAButtonMoveAlongTheTabOrder)
{
    const struct {
        Key key;
        int step;
    } arrows[] = {{Key::Left, -1}, {Key::Up, -1}, {Key::Right, 1}, {Key::Down, 1}};
    for (std::size_t i = 0; i < tabOrder.size(); ++i) {
        if (tabOrder[i] == "Edit1")
            continue;
        for (const auto& arrow : arrows) {
            SCOPED_TRACE(tabOrder[i] + " " + KeyName(arrow.key));
            window.Focus(tabOrder[i]);
            ASSERT_EQ(window.FocusName(), tabOrder[i]);
            window.Press(arrow.key);
            EXPECT_EQ(window.FocusName(), Next(i, arrow.step));
        }
    }
}

// Down is the field's list of ports (port_list_cases.cpp); the other arrows
// move the cursor and nothing else.
TEST_F(KeyboardTest, ArrowsInTheFieldMoveTheCursorOnly)
{
    window.ClickField(4);
    ASSERT_EQ(window.FocusName(), "Edit1");
    window.SelectInField(2, 2);
    window.Press(Key::Left);
    EXPECT_EQ(window.FieldSelection(), "1-1");
    window.Press(Key::Right);
    window.Press(Key::Right);
    EXPECT_EQ(window.FieldSelection(), "3-3");
    window.Press(Key::Up);
    EXPECT_EQ(window.FocusName(), "Edit1");
    EXPECT_FALSE(window.PortListOpen());
#ifdef _WIN32  // the system's one-line field takes Up for Left
    EXPECT_EQ(window.FieldSelection(), "2-2");
#else
    EXPECT_EQ(window.FieldSelection(), "3-3");
#endif
}

// No default or cancel button: Enter in the field and Escape anywhere leave
// everything as it was, and nothing is sent.
TEST_F(KeyboardTest, EnterInTheFieldAndEscapeDoNothing)
{
    const std::string path = dir / "port.bin";
    window.SetField(path);
    const struct {
        const char* focus;
        Key key;
    } presses[] = {{"Edit1", Key::Enter}, {"Edit1", Key::KeypadEnter}, {"Edit1", Key::Escape},
                   {"Button1", Key::Escape}, {"Button6", Key::Escape}};
    for (const auto& press : presses) {
        SCOPED_TRACE(std::string(press.focus) + " " + KeyName(press.key));
        window.Focus(press.focus);
        const auto box = window.WatchForBox();
        window.Press(press.key);
        EXPECT_EQ(window.FocusName(), press.focus);
        EXPECT_TRUE(window.Visible());
        EXPECT_EQ(box->Seen(), "no box");
        EXPECT_EQ(window.Field(), path);
        EXPECT_FALSE(Exists(path));
    }
}

TEST_F(KeyboardTest, FieldSelectsItsWholeTextUnlessFocusedByTheMouse)
{
    const std::string wholeText = "0-" + std::to_string(std::string(DesignOf("Edit1").text).size());
    const struct {
        const char* from;
        Key key;
    } ways[] = {{"Button5", Key::Tab}, {"Button6", Key::ShiftTab}, {"Button5", Key::Right}, {"Button6", Key::Up}};
    for (const auto& way : ways) {
        SCOPED_TRACE(std::string(way.from) + " " + KeyName(way.key));
        window.Focus(way.from);
        window.SelectInField(1, 1);
        window.Press(way.key);
        ASSERT_EQ(window.FocusName(), "Edit1");
        EXPECT_EQ(window.FieldSelection(), wholeText) << "all of its text";
    }

    window.Focus("Button1");
    window.SelectInField(1, 1);
    window.ClickField(4);
    ASSERT_EQ(window.FocusName(), "Edit1");
    EXPECT_EQ(window.FieldSelection(), "0-0") << "the cursor where the mouse put it";
}

}  // namespace
}  // namespace rq::test
