#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "first_receipt.h"
#include "printer/test_receipt.h"
#include "qt/form1.h"
#include "simulator_process.h"
#include "targets.h"
#include "tool_command_log.h"
#include "tool_commands.h"

namespace {

using rq::test::LogOf;
using rq::test::SimulatorProcess;
using rq::test::TempDir;

const std::string cr = "[0D] CR: retorno do carro";
const std::string printLine = "[0A] LF: imprime a linha";

// Stands in the expected log for the line with the date, the time and the
// first COO number, which is matched against dateLine.
const std::string receiptDateLine = "(date line)";
const std::regex dateLine(R"(\[[0-9A-F ]+\] texto "Data:\d\d/\d\d/\d\d Hora:\d\d:\d\d:\d\d   COO:272921")");

std::string Text(const std::string& text) { return "[" + rq::test::Hex(text) + "] texto \"" + text + "\""; }

// The first receipt, statement by statement: what each gives in the log. A
// line of text gives its text, the CR and the LF that prints it.
std::vector<std::string> ReceiptLog()
{
    const std::vector<std::string> receipt = rq::test::FirstReceipt("", "");
    const std::string feed = LogOf("Feed").lines[0];
    std::vector<std::string> log;
    const auto add = [&log](const std::vector<std::string>& lines) { log.insert(log.end(), lines.begin(), lines.end()); };
    const auto textLine = [&](std::size_t index) {
        add({Text(receipt[index].substr(0, receipt[index].size() - 2)), cr, printLine});
    };
    // The name between its mode switches: ESC ! 21 ... ESC ! 00.
    const std::string& header = receipt[1];
    const std::size_t on = header.find("\x1B\x21");
    const std::size_t off = header.find("\x1B\x21", on + 3);

    textLine(0);
    add({Text(header.substr(0, on)), "[1B 21 21] ESC !: modo fonte B, largura dupla",
         Text(header.substr(on + 3, off - on - 3)), "[1B 21 00] ESC !: modo normal",
         Text(header.substr(off + 3, header.size() - off - 5)), cr, printLine});
    textLine(2);
    add({"[1B 33 0A] ESC 3: espaçamento entre linhas de 10 pontos", cr, feed});
    add({feed, cr, feed});
    textLine(5);
    textLine(6);
    add({"[1B 33 50] ESC 3: espaçamento entre linhas de 80 pontos", cr, feed});
    for (const std::size_t index : {8, 9, 10, 11, 12})
        textLine(index);
    add({receiptDateLine, cr, printLine});
    for (const std::size_t index : {14, 15, 16})
        textLine(index);
    for (int feeds = 0; feeds < 3; ++feeds)
        add({feed, cr, feed});
    add({rq::test::receiptSeparatorLine, LogOf("DrawerPulse").lines[0], LogOf("Cut").lines.back()});
    return log;
}

struct Click {
    std::string button;
    std::vector<std::string> log;
    int savedNumber;  // the number of the files a cut writes, or 0
};

// The six buttons in the window's order, one after another on one port: the
// receipt's, then the tool's commands'.
std::vector<Click> Clicks()
{
    std::vector<Click> clicks = {{"Button1", ReceiptLog(), 1}};
    int saved = 1;
    for (const rq::test::ToolCommand& command : rq::test::toolCommands) {
        const rq::test::ToolCommandLog& log = LogOf(command.name);
        clicks.push_back({command.button, log.lines, log.cuts ? ++saved : 0});
    }
    return clicks;
}

std::string SavedLine(const TempDir& dir, int number)
{
    const std::string name = dir / ("recibo-000" + std::to_string(number));
    return "→ papel gravado: " + name + ".txt e " + name + ".png";
}

// Clicks the button; an error box, should one open, is read and closed from
// inside its own event loop. Returns its text, or nothing.
std::string ClickAndReadErrorBox(QPushButton* button)
{
    auto seen = std::make_shared<std::string>();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *seen = box->text().toStdString();
            box->done(QMessageBox::Ok);
        }
    });
    watch.start(0);
    QTest::mouseClick(button, Qt::LeftButton);
    watch.stop();
    return *seen;
}

void ExpectLog(const std::vector<std::string>& log, const std::vector<std::string>& expected, const char* button)
{
    ASSERT_EQ(log.size(), expected.size()) << button;
    for (std::size_t index = 0; index < log.size(); ++index) {
        if (expected[index] == receiptDateLine)
            EXPECT_TRUE(std::regex_match(log[index], dateLine)) << button << ": " << log[index];
        else
            EXPECT_EQ(log[index], expected[index]) << button << ", line " << index;
    }
}

std::size_t LineCount(const std::string& text)
{
    std::istringstream in(text);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

TEST(EndToEndTest, SixButtonsGiveTheirEventsAndTheReceiptItsPicture)
{
    TempDir dir;
    rq::ReceiptCooSequence().seed = 0;  // as the program starts
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();

    rq::TForm1 form;
    form.show();
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLocal8Bit(device.c_str()));
    ASSERT_EQ(edit->text().toStdString(), device);

    for (const Click& click : Clicks()) {
        auto* button = form.findChild<QPushButton*>(QString::fromStdString(click.button));
        ASSERT_NE(button, nullptr) << click.button;
        EXPECT_EQ(ClickAndReadErrorBox(button), "") << click.button;
        std::vector<std::string> expected = click.log;
        if (click.savedNumber != 0)
            expected.push_back(SavedLine(dir, click.savedNumber));
        ExpectLog(simulator.LinesUntilMarker(), expected, click.button.c_str());
    }

    // The receipt: 24 paper lines, 1448 dots long with its line spacings,
    // drawn 576 wide with 24 above and a torn edge of 12 below.
    EXPECT_EQ(LineCount(rq::test::ReadFile(dir / "recibo-0001.txt")), 24u);
    EXPECT_EQ(rq::test::PngSize(dir / "recibo-0001.png"), (rq::test::PictureSize{576, 1484}));
    // The receipt's line spacing of 80 still holds: the feed of Button3 and
    // the six of the cut.
    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0002.txt"), "\n\n\n\n\n\n\n");
    EXPECT_EQ(rq::test::PngSize(dir / "recibo-0002.png"), (rq::test::PictureSize{576, 7 * 80 + 36}));
    EXPECT_TRUE(rq::test::Exists(dir / "recibo-0003.png"));
}

}  // namespace
