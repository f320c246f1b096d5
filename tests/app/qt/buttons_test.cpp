#include <set>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "window_fixture.h"

namespace rq::test {
namespace {

using namespace std::string_literals;

// The receipt as far as it is fixed: the header and company data, and from
// the web address line to the end (the three feeds, RS, drawer pulse, cut).
const std::string receiptStart =
    "       ==============================\r\n"
    "       ==  \x1B\x21\x21TORVI AUTOMACAO\x1B\x21\x00 ==\r\n"
    "       ==============================\r\n"
    "\x1B\x33\x0A\r\n"
    "\x0A\r\n"
    "Torvi Informatica Ltda\r\n"
    "Torvi \r\n"
    "\x1B\x33\x50\r\n"
    "C.N.P.J: 11.222.333/0001-81\r\n"
    "I.E: 10.203.040.506\r\n"
    "Rua das Palmeiras 48 - Jardim Norte\r\n"
    "Sao Paulo - SP\r\n"
    "==========================================\r\n"
    "Data:"s;
const std::string receiptCooLine =
    "   COO:272921\r\n"
    "==========================================\r\n"
    "              www.torvi.example           \r\n";
const std::string receiptEnd = "\x0A\r\n\x0A\r\n\x0A\r\n\x1E\x1B\x70\x00\x96\xFF\x1D\x56\x00"s;

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The whole receipt, drawer pulse and cut included; the first of the process.
void ExpectFirstReceipt(const std::string& bytes)
{
    EXPECT_TRUE(StartsWith(bytes, receiptStart)) << Hex(bytes);
    EXPECT_NE(bytes.find(receiptCooLine), std::string::npos) << Hex(bytes);
    EXPECT_TRUE(EndsWith(bytes, receiptEnd)) << Hex(bytes);
}

struct ButtonCase {
    const char* button;
    const char* bytes;  // from the command table, by hand
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.button; }

const ButtonCase singleCommands[] = {
    {"Button2", "1B 07"},
    {"Button3", "0A"},
    {"Button4", "0A 0D 0A 0A 0D 0A 0A 0D 0A 1D 56 00"},
    {"Button5", "1B 70 00 96 FF"},
    {"Button6", "1F 74"},
};

class ButtonTest : public WindowTest, public ::testing::WithParamInterface<ButtonCase> {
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
    Click(GetParam().button);
    EXPECT_EQ(Hex(ReadFile(path)), GetParam().bytes);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.Seen(), "no box");
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest, ::testing::ValuesIn(singleCommands));

using ReceiptButtonTest = ButtonTest;

TEST_F(ReceiptButtonTest, FileHoldsTheReceipt)
{
    const std::string path = dir / "recibo.bin";
    SetField(path);
    Click("Button1");
    ExpectFirstReceipt(ReadFile(path));
}

using PortFieldTest = WindowTest;

// The name goes to the system as typed: spaces kept, a name that is no
// device made as a file in the working folder.
TEST_F(PortFieldTest, NameIsUsedExactlyAsTyped)
{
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
        Click("Button2");
        EXPECT_EQ(Hex(ReadFile(dir / name.typed)), "1B 07");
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
    SetField(first);
    Click("Button3");
    // Typed over, as the user does: select all, then the new name.
    Edit1()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(Edit1(), QString::fromStdString(second));
    ASSERT_EQ(Edit1()->text().toStdString(), second);
    Click("Button2");
    EXPECT_EQ(Hex(ReadFile(first)), "0A");
    EXPECT_EQ(Hex(ReadFile(second)), "1B 07");
}

}  // namespace
}  // namespace rq::test
