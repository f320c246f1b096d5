#include <string>
#include <vector>

#include <windows.h>

#include "first_receipt.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

// The first receipt of the process, whole, as the receipt table has it; the
// date and time line with the clock's texts, whatever they are.
void ExpectFirstReceipt(const std::string& bytes)
{
    const std::vector<std::string> expected = FirstReceipt("", "");
    const std::size_t dateLine = 13;  // statement 14, the only one the clock changes
    std::string before, after;
    for (std::size_t i = 0; i < dateLine; ++i)
        before += expected[i];
    for (std::size_t i = dateLine + 1; i < expected.size(); ++i)
        after += expected[i];
    ASSERT_GE(bytes.size(), before.size() + after.size()) << Hex(bytes);
    EXPECT_EQ(Hex(bytes.substr(0, before.size())), Hex(before));
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - after.size())), Hex(after));
    const std::string date = bytes.substr(before.size(), bytes.size() - before.size() - after.size());
    EXPECT_EQ(date.compare(0, 5, "Data:"), 0) << date;
    EXPECT_NE(date.find(" Hora:"), std::string::npos) << date;
    const std::string end = "   COO:272921\r\n";
    EXPECT_TRUE(date.size() > end.size() && date.compare(date.size() - end.size(), end.size(), end) == 0) << date;
}

struct ButtonCase {
    const wchar_t* button;
    const char* bytes;  // from the command table, by hand
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << Utf8(c.button); }

const ButtonCase singleCommands[] = {
    {L"Button2", "1B 07"},
    {L"Button3", "0A"},
    {L"Button4", "0A 0D 0A 0A 0D 0A 0A 0D 0A 1D 56 00"},
    {L"Button5", "1B 70 00 96 FF"},
    {L"Button6", "1F 74"},
};

class ButtonTest : public WindowTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, FileHoldsExactlyItsByteStream)
{
    const std::string path = dir / "port.bin";
    WriteFile(path, "left over from before");
    SetField(path);
    const int handlesBefore = OpenDescriptorCount();
    ErrorBoxWatch box;
    Click(GetParam().button);
    EXPECT_EQ(Hex(ReadFile(path)), GetParam().bytes);
    EXPECT_EQ(box.Seen(), "no box");
    EXPECT_EQ(OpenDescriptorCount(), handlesBefore) << "the port is closed again";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest, ::testing::ValuesIn(singleCommands));

using ReceiptButtonTest = WindowTest;

TEST_F(ReceiptButtonTest, FileHoldsTheFirstReceiptOfTheProcess)
{
    const std::string path = dir / "recibo.bin";
    SetField(path);
    Click(L"Button1");
    ExpectFirstReceipt(ReadFile(path));
}

using PortFieldTest = WindowTest;

// The name goes to the system as typed: a leading space kept, a name that
// is no device made as a file in the working folder, letters beyond ASCII in
// the system's code page. (Trailing spaces and dots the system itself drops
// from file names.)
TEST_F(PortFieldTest, NameIsUsedExactlyAsTyped)
{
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
        Click(L"Button2");
        EXPECT_EQ(Hex(ReadFile(dir / Encoded(name.typed, CP_ACP))), "1B 07");
        if (name.notMade) {
            EXPECT_EQ(GetFileAttributesW(name.notMade), INVALID_FILE_ATTRIBUTES);
        }
    }
    SetCurrentDirectoryA(previous);
}

TEST_F(PortFieldTest, EachClickReadsTheFieldAnew)
{
    const std::string first = dir / "first.bin";
    const std::string second = dir / "second.bin";
    SetField(first);
    Click(L"Button3");
    // Typed over, as the user does: Tab to the field, which selects it all,
    // then the new name.
    SetFocus(Find(L"Button5"));
    Press(VK_TAB);
    Type(std::wstring(second.begin(), second.end()));
    ASSERT_EQ(Field(), second);
    Click(L"Button2");
    EXPECT_EQ(Hex(ReadFile(first)), "0A");
    EXPECT_EQ(Hex(ReadFile(second)), "1B 07");
}

}  // namespace
}  // namespace rq::test
