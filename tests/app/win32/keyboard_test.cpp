#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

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

// The process's standard output led into a pipe for the life of the object,
// where an empty field's actions write: the pipe keeps every byte, however
// many clicks there were.
class StandardOutputPipe {
public:
    StandardOutputPipe()
    {
        if (!CreatePipe(&read_, &write_, nullptr, 0))
            throw std::runtime_error("CreatePipe: error " + std::to_string(GetLastError()));
        SetStdHandle(STD_OUTPUT_HANDLE, write_);
    }
    ~StandardOutputPipe()
    {
        SetStdHandle(STD_OUTPUT_HANDLE, previous_);
        CloseHandle(write_);
        CloseHandle(read_);
    }
    StandardOutputPipe(const StandardOutputPipe&) = delete;
    StandardOutputPipe& operator=(const StandardOutputPipe&) = delete;

    // What was written since the last Take; the actions have ended, so it
    // is all in the pipe already.
    std::string Take()
    {
        DWORD waiting = 0;
        if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr))
            throw std::runtime_error("PeekNamedPipe: error " + std::to_string(GetLastError()));
        std::string bytes(waiting, '\0');
        DWORD got = 0;
        if (waiting > 0 && !::ReadFile(read_, bytes.data(), waiting, &got, nullptr))
            throw std::runtime_error("ReadFile: error " + std::to_string(GetLastError()));
        bytes.resize(got);
        return bytes;
    }

private:
    HANDLE previous_ = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

// The field's selection: "start-end".
std::string Selection(HWND field)
{
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return std::to_string(start) + "-" + std::to_string(end);
}

TEST_F(KeyboardTest, FocusStartsOnTheReceiptButton) { EXPECT_EQ(FocusName(), "Button1"); }

TEST_F(KeyboardTest, SpaceAndEnterAtStartSendTheReceiptToTheFieldsPort)
{
    const struct {
        const char* name;
        WORD key;
        bool extended;
    } keys[] = {{"Space", VK_SPACE, false}, {"Return", VK_RETURN, false}, {"KeypadEnter", VK_RETURN, true}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        const std::string path = dir / (std::string(key.name) + ".bin");
        SetField(path);
        ASSERT_EQ(FocusName(), "Button1");
        Press(key.key, false, key.extended);
        ASSERT_TRUE(Exists(path));
        const std::string firstLine = FirstReceipt("", "")[0];
        EXPECT_EQ(ReadFile(path).compare(0, firstLine.size(), firstLine), 0);
    }
}

// One press, one action: a key held down on Gaveta while the system repeats
// it pulses the drawer once, and the next press once more.
TEST_F(KeyboardTest, AHeldKeyClicksOnceAndTheNextPressAgain)
{
    const struct {
        const char* name;
        WORD key;
        bool extended;
    } keys[] = {{"Space", VK_SPACE, false}, {"Return", VK_RETURN, false}, {"KeypadEnter", VK_RETURN, true}};
    const ToolCommand& pulse = ToolCommandNamed("DrawerPulse");
    StandardOutputPipe output;
    SetField("");
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        SetFocus(Find(pulse.button));
        Hold(key.key, 10, key.extended);
        EXPECT_EQ(Hex(output.Take()), pulse.Hex());
        Press(key.key, false, key.extended);
        EXPECT_EQ(Hex(output.Take()), pulse.Hex());
        EXPECT_EQ(FocusName(), pulse.button);
    }
}

TEST_F(KeyboardTest, TabAndShiftTabFollowTheTabOrder)
{
    for (std::size_t i = 1; i <= tabOrder.size(); ++i) {
        Press(VK_TAB);
        EXPECT_EQ(FocusName(), Next(0, static_cast<int>(i)));
    }
    for (std::size_t i = 1; i <= tabOrder.size(); ++i) {
        Press(VK_TAB, true);
        EXPECT_EQ(FocusName(), Next(0, -static_cast<int>(i)));
    }
}

TEST_F(KeyboardTest, ArrowsOnAButtonMoveAlongTheTabOrder)
{
    const struct {
        WORD key;
        int step;
    } arrows[] = {{VK_LEFT, -1}, {VK_UP, -1}, {VK_RIGHT, 1}, {VK_DOWN, 1}};
    for (std::size_t i = 0; i < tabOrder.size(); ++i) {
        if (tabOrder[i] == "Edit1")
            continue;
        for (const auto& arrow : arrows) {
            SCOPED_TRACE(tabOrder[i] + " key " + std::to_string(arrow.key));
            SetFocus(Find(tabOrder[i]));
            ASSERT_EQ(FocusName(), tabOrder[i]);
            Press(arrow.key, false, true);
            EXPECT_EQ(FocusName(), Next(i, arrow.step));
        }
    }
}

TEST_F(KeyboardTest, ArrowsInTheFieldMoveTheCursorOnly)
{
    MouseClick(Edit1(), 4, 10);
    ASSERT_EQ(FocusName(), "Edit1");
    SendMessageW(Edit1(), EM_SETSEL, 2, 2);
    Press(VK_LEFT, false, true);
    EXPECT_EQ(Selection(Edit1()), "1-1");
    Press(VK_RIGHT, false, true);
    Press(VK_RIGHT, false, true);
    EXPECT_EQ(Selection(Edit1()), "3-3");
    Press(VK_UP, false, true);
    Press(VK_DOWN, false, true);
    EXPECT_EQ(FocusName(), "Edit1");
}

// No default or cancel button: Enter in the field and Escape anywhere leave
// everything as it was, and nothing is sent.
TEST_F(KeyboardTest, EnterInTheFieldAndEscapeDoNothing)
{
    const std::string path = dir / "port.bin";
    SetField(path);
    const struct {
        const char* focus;
        WORD key;
        bool extended;
    } presses[] = {{"Edit1", VK_RETURN, false}, {"Edit1", VK_RETURN, true}, {"Edit1", VK_ESCAPE, false},
                   {"Button1", VK_ESCAPE, false}, {"Button6", VK_ESCAPE, false}};
    for (const auto& press : presses) {
        SCOPED_TRACE(std::string(press.focus) + " key " + std::to_string(press.key));
        SetFocus(Find(press.focus));
        ErrorBoxWatch box;
        Press(press.key, false, press.extended);
        EXPECT_EQ(FocusName(), press.focus);
        EXPECT_TRUE(IsWindowVisible(form->Handle()));
        EXPECT_EQ(box.Seen(), "no box");
        EXPECT_EQ(Field(), path);
        EXPECT_FALSE(Exists(path));
    }
}

TEST_F(KeyboardTest, FieldSelectsItsWholeTextUnlessFocusedByTheMouse)
{
    const struct {
        const char* from;
        WORD key;
        bool shift;
    } ways[] = {{"Button5", VK_TAB, false}, {"Button6", VK_TAB, true}, {"Button5", VK_RIGHT, false},
                {"Button6", VK_UP, false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(std::string(way.from) + " key " + std::to_string(way.key));
        SetFocus(Find(way.from));
        SendMessageW(Edit1(), EM_SETSEL, 1, 1);
        Press(way.key, way.shift, way.key != VK_TAB);
        ASSERT_EQ(FocusName(), "Edit1");
        EXPECT_EQ(Selection(Edit1()), "0-" + std::to_string(WindowText(Edit1()).size())) << "all of its text";
    }

    SetFocus(Find(L"Button1"));
    SendMessageW(Edit1(), EM_SETSEL, 1, 1);
    MouseClick(Edit1(), 4, 10);
    ASSERT_EQ(FocusName(), "Edit1");
    EXPECT_EQ(Selection(Edit1()), "0-0") << "the cursor where the mouse put it";
}

}  // namespace
}  // namespace rq::test
