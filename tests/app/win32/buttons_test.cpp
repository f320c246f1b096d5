#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "first_receipt.h"
#include "tool_commands.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

class ButtonTest : public WindowTest, public ::testing::WithParamInterface<CommandButton> {};

TEST_P(ButtonTest, FileHoldsExactlyItsByteStream)
{
    const std::string path = dir / "port.bin";
    WriteFile(path, "left over from before");
    SetField(path);
    const int handlesBefore = OpenDescriptorCount();
    ErrorBoxWatch box;
    Click(GetParam().name);
    EXPECT_EQ(Hex(ReadFile(path)), GetParam().bytes);
    EXPECT_EQ(box.Seen(), "no box");
    EXPECT_EQ(OpenDescriptorCount(), handlesBefore) << "the port is closed again";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest, ::testing::ValuesIn(CommandButtons()));

using ReceiptButtonTest = WindowTest;

TEST_F(ReceiptButtonTest, FileHoldsTheFirstReceiptOfTheProcess)
{
    const std::string path = dir / "recibo.bin";
    SetField(path);
    Click(L"Button1");
    const std::string received = ReadFile(path);
    EXPECT_TRUE(IsFirstReceipt(received)) << Hex(received);
}

using PortFieldTest = WindowTest;

// The name goes to the system as typed: a leading space kept, a name that
// is no device made as a file in the working folder, letters beyond ASCII in
// the system's code page. (Trailing spaces and dots the system itself drops
// from file names.)
TEST_F(PortFieldTest, NameIsUsedExactlyAsTyped)
{
    const ToolCommand& beep = ToolCommandNamed("Beep");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    const struct {
        const wchar_t* typed;
        const wchar_t* notMade;
    } names[] = {
        {L"COMX", nullptr},
        {L" port.bin", L"port.bin"},
        {L"recibo-\u00E7\u00E3o.bin", nullptr},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(Utf8(name.typed));
        SetField(Encoded(name.typed, CP_ACP));
        ASSERT_EQ(WindowText(Edit1()), name.typed);
        Click(beep.button);
        EXPECT_EQ(Hex(ReadFile(dir / Encoded(name.typed, CP_ACP))), beep.Hex());
        if (name.notMade) {
            EXPECT_EQ(GetFileAttributesW(name.notMade), INVALID_FILE_ATTRIBUTES);
        }
    }
    SetCurrentDirectoryA(previous);
}

// Every character typed reaches the system as it is: letters no code page
// of the system holds, a full-width backslash (a character, not a folder),
// a character of two UTF-16 units. No port name here: the window's Wine
// prefix leads COM1 to a port of the machine.
TEST_F(PortFieldTest, TypedNameBeyondTheCodePageNamesExactlyThatFile)
{
    const ToolCommand& beep = ToolCommandNamed("Beep");
    const std::wstring names[] = {
        L"\u0141\u00F3d\u017A.bin",  // Lodz, as the Poles write it
        L"\u03A9.bin",               // omega
        L"a\uFF3Cb.bin",             // a full-width backslash
        L"\U0001D11E.bin",           // one character, two units
    };
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    for (const std::wstring& name : names) {
        SCOPED_TRACE(Utf8(name));
        SetFocus(Edit1());
        SendMessageW(Edit1(), EM_SETSEL, 0, -1);
        Type(name);
        ASSERT_EQ(WindowText(Edit1()), name);
        ErrorBoxWatch box;
        Click(beep.button);
        EXPECT_EQ(box.Seen(), "no box");
    }
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>(std::begin(names), std::end(names)));
    for (const std::wstring& name : names)
        EXPECT_EQ(Hex(ReadFile(WidePath(dir.Path()) + L"\\" + name)), beep.Hex()) << Utf8(name);
}

TEST_F(PortFieldTest, EachClickReadsTheFieldAnew)
{
    const std::string first = dir / "first.bin";
    const std::string second = dir / "second.bin";
    const ToolCommand& feed = ToolCommandNamed("Feed");
    const ToolCommand& beep = ToolCommandNamed("Beep");
    SetField(first);
    Click(feed.button);
    // Typed over, as the user does: Tab to the field, which selects it all,
    // then the new name.
    SetFocus(Find(L"Button5"));
    Press(VK_TAB);
    Type(std::wstring(second.begin(), second.end()));
    ASSERT_EQ(Field(), second);
    Click(beep.button);
    EXPECT_EQ(Hex(ReadFile(first)), feed.Hex());
    EXPECT_EQ(Hex(ReadFile(second)), beep.Hex());
}

}  // namespace
}  // namespace rq::test
