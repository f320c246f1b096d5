#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "first_receipt.h"
#include "tool_commands.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

class ButtonTest : public WindowTest, public ::testing::WithParamInterface<CommandButton> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        targetsBefore = OpenTargets();
    }
    void TearDown() override
    {
        EXPECT_EQ(NewTargets(targetsBefore, OpenTargets()), "nothing") << "left open";
        WindowTest::TearDown();
    }

    std::multiset<std::string> targetsBefore;
};

TEST_P(ButtonTest, FileHoldsExactlyItsByteStream)
{
    const std::string path = dir / "port.bin";
    WriteFile(path, "left over from before");
    SetField(path);
    ErrorBoxWatch box;
    Click(GetParam().name.c_str());
    EXPECT_EQ(Hex(ReadFile(path)), GetParam().bytes);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.Seen(), "no box");
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest, ::testing::ValuesIn(CommandButtons()));

using ReceiptButtonTest = ButtonTest;

TEST_F(ReceiptButtonTest, FileHoldsTheReceipt)
{
    const std::string path = dir / "recibo.bin";
    SetField(path);
    Click("Button1");
    const std::string received = ReadFile(path);
    EXPECT_TRUE(IsFirstReceipt(received)) << Hex(received);
}

using PortFieldTest = WindowTest;

// The name goes to the system as typed: spaces kept, a name that is no
// device made as a file in the working folder.
TEST_F(PortFieldTest, NameIsUsedExactlyAsTyped)
{
    const ToolCommand& beep = ToolCommandNamed("Beep");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path())));
    const struct {
        const char* typed;
        const char* notMade;
    } names[] = {
        {"COMX", nullptr},
        {" port.bin", "port.bin"},
        {"port2.bin ", "port2.bin"},
        {"recibo-\u00E7\u00E3o.bin", nullptr},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.typed);
        SetField(name.typed);
        Click(beep.button);
        EXPECT_EQ(Hex(ReadFile(dir / name.typed)), beep.Hex());
        if (name.notMade) {
            EXPECT_FALSE(Exists(dir / name.notMade));
        }
    }
    QDir::setCurrent(previous);
}

TEST_F(PortFieldTest, EachClickReadsTheFieldAnew)
{
    const std::string first = dir / "first.bin";
    const std::string second = dir / "second.bin";
    const ToolCommand& feed = ToolCommandNamed("Feed");
    const ToolCommand& beep = ToolCommandNamed("Beep");
    SetField(first);
    Click(feed.button);
    // Typed over, as the user does: select all, then the new name.
    Edit1()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(Edit1(), QString::fromStdString(second));
    ASSERT_EQ(Edit1()->text().toStdString(), second);
    Click(beep.button);
    EXPECT_EQ(Hex(ReadFile(first)), feed.Hex());
    EXPECT_EQ(Hex(ReadFile(second)), beep.Hex());
}

}  // namespace
}  // namespace rq::test
