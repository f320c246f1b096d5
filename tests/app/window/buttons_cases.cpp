// The buttons and the port field, on every window: what each button sends
// to the port the field names, and how the name reaches the system.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "first_receipt.h"
#include "tool_commands.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

// The working folder moved for the life of the object.
class InFolder {
public:
    explicit InFolder(const std::string& folder) { fs::current_path(fs::u8path(folder)); }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    const fs::path previous_ = fs::current_path();
};

// A file by its UTF-8 name, whatever the system's own encoding of names,
// and the names a folder holds.
std::string ReadNamed(const std::string& path)
{
    std::ifstream file(fs::u8path(path), std::ios::binary);
    if (!file)
        return "(no file " + path + ")";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(folder)))
        names.insert(entry.path().filename().u8string());
    return names;
}

class ButtonTest : public WindowTest, public ::testing::WithParamInterface<CommandButton> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        heldBefore = window.HeldOpen();
    }
    void TearDown() override
    {
        EXPECT_EQ(NewlyHeld(heldBefore, window.HeldOpen()), "nothing") << "the port is closed again";
        WindowTest::TearDown();
    }

    std::multiset<std::string> heldBefore;
};

TEST_P(ButtonTest, FileHoldsExactlyItsByteStream)
{
    const std::string path = dir / "port.bin";
    WriteFile(path, "left over from before");
    window.SetField(path);
    const auto box = window.WatchForBox();
    window.Click(GetParam().name);
    EXPECT_EQ(Hex(ReadFile(path)), GetParam().bytes);
    EXPECT_EQ(box->Seen(), "no box");
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest, ::testing::ValuesIn(CommandButtons()));

using ReceiptButtonTest = ButtonTest;

TEST_F(ReceiptButtonTest, FileHoldsTheFirstReceiptOfTheProcess)
{
    const std::string path = dir / "recibo.bin";
    window.SetField(path);
    window.Click("Button1");
    const std::string received = ReadFile(path);
    EXPECT_TRUE(IsFirstReceipt(received)) << Hex(received);
}

using PortFieldTest = WindowTest;

// The name goes to the system as typed: spaces kept, a name that is no
// device made as a file in the working folder, letters beyond ASCII.
TEST_F(PortFieldTest, NameIsUsedExactlyAsTyped)
{
    const ToolCommand& beep = ToolCommandNamed("Beep");
    const InFolder here(dir.Path());
    const struct {
        const char* typed;
        const char* notMade;
    } names[] = {
        {"COMX", nullptr},
        {" port.bin", "port.bin"},
#ifndef _WIN32  // Windows itself drops trailing spaces and dots from file names
        {"port2.bin ", "port2.bin"},
#endif
        {"recibo-\u00E7\u00E3o.bin", nullptr},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.typed);
        window.SetField(name.typed);
        ASSERT_EQ(window.Field(), name.typed);
        window.Click(beep.button);
        EXPECT_EQ(Hex(ReadNamed(dir / name.typed)), beep.Hex());
        if (name.notMade) {
            EXPECT_FALSE(Exists(dir / name.notMade));
        }
    }
}

// Every character typed reaches the system as it is: letters no legacy code
// page holds, a full-width backslash (a character, not a folder), a
// character of two UTF-16 units. No port name here: under Wine COM1 leads
// to a port of the machine.
TEST_F(PortFieldTest, TypedNameBeyondTheCodePageNamesExactlyThatFile)
{
    const ToolCommand& beep = ToolCommandNamed("Beep");
    const std::string names[] = {
        "\u0141\u00F3d\u017A.bin",  // Lodz, as the Poles write it
        "\u03A9.bin",               // omega
        "a\uFF3Cb.bin",             // a full-width backslash
        "\U0001D11E.bin",           // one character, two units
    };
    {
        const InFolder here(dir.Path());
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            window.Focus("Edit1");
            window.SelectInField(0, static_cast<int>(window.FieldUtf16().size()));
            window.Type(name);
            ASSERT_EQ(window.Field(), name);
            const auto box = window.WatchForBox();
            window.Click(beep.button);
            EXPECT_EQ(box->Seen(), "no box");
        }
    }
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>(std::begin(names), std::end(names)));
    for (const std::string& name : names)
        EXPECT_EQ(Hex(ReadNamed(dir / name)), beep.Hex()) << name;
}

TEST_F(PortFieldTest, EachClickReadsTheFieldAnew)
{
    const std::string first = dir / "first.bin";
    const std::string second = dir / "second.bin";
    const ToolCommand& feed = ToolCommandNamed("Feed");
    const ToolCommand& beep = ToolCommandNamed("Beep");
    window.SetField(first);
    window.Click(feed.button);
    // Typed over, as the user does: Tab to the field, which selects it all,
    // then the new name.
    window.Focus("Button5");
    window.Press(Key::Tab);
    window.Type(second);
    ASSERT_EQ(window.Field(), second);
    window.Click(beep.button);
    EXPECT_EQ(Hex(ReadFile(first)), feed.Hex());
    EXPECT_EQ(Hex(ReadFile(second)), beep.Hex());
}

}  // namespace
}  // namespace rq::test
