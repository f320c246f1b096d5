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

#include "printer/test_receipt.h"
#include "qt/form1.h"
#include "simulator_process.h"
#include "targets.h"

namespace {

using rq::test::SimulatorProcess;
using rq::test::TempDir;

const std::string cr = "[0D] CR: retorno do carro";
const std::string printLine = "[0A] LF: imprime a linha";
const std::string feed = "[0A] LF: avanço de papel";
const std::string drawer = "[1B 70 00 96 FF] ESC p: gaveta, pino 2, 300 ms ligado, 510 ms desligado";
const std::string cut = "[1D 56 00] GS V: guilhotina, corte total";

// Stands in the expected log for the line with the date, the time and the
// first COO number, which is matched against dateLine.
const std::string receiptDateLine = "(date line)";
const std::regex dateLine(R"(\[[0-9A-F ]+\] texto "Data:\d\d/\d\d/\d\d Hora:\d\d:\d\d:\d\d   COO:272921")");

std::string Text(const std::string& text) { return "[" + rq::test::Hex(text) + "] texto \"" + text + "\""; }

// The receipt table, statement by statement: what each gives in the log.
const std::vector<std::string> receiptLog = {
    Text("       =============================="), cr, printLine,
    Text("       ==  "), "[1B 21 21] ESC !: modo fonte B, largura dupla", Text("TORVI AUTOMACAO"),
    "[1B 21 00] ESC !: modo normal", Text(" =="), cr, printLine,
    Text("       =============================="), cr, printLine,
    "[1B 33 0A] ESC 3: espaçamento entre linhas de 10 pontos", cr, feed,
    feed, cr, feed,
    Text("Torvi Informatica Ltda"), cr, printLine,
    Text("Torvi "), cr, printLine,
    "[1B 33 50] ESC 3: espaçamento entre linhas de 80 pontos", cr, feed,
    Text("C.N.P.J: 11.222.333/0001-81"), cr, printLine,
    Text("I.E: 10.203.040.506"), cr, printLine,
    Text("Rua das Palmeiras 48 - Jardim Norte"), cr, printLine,
    Text("Sao Paulo - SP"), cr, printLine,
    Text("=========================================="), cr, printLine,
    receiptDateLine, cr, printLine,
    Text("=========================================="), cr, printLine,
    Text("              www.torvi.example           "), cr, printLine,
    Text("                (11) 0000-4700            "), cr, printLine,
    feed, cr, feed,
    feed, cr, feed,
    feed, cr, feed,
    "[1E] desconhecido",
    drawer,
    cut,
};

struct Click {
    const char* button;
    std::vector<std::string> log;
    int savedNumber;  // the number of the files a cut writes, or 0
};

// The six buttons in the window's order, one after another on one port.
const Click clicks[] = {
    {"Button1", receiptLog, 1},
    {"Button2", {"[1B 07] ESC BEL: bipe"}, 0},
    {"Button3", {feed}, 0},
    {"Button4", {feed, cr, feed, feed, cr, feed, feed, cr, feed, cut}, 2},
    {"Button5", {drawer}, 0},
    {"Button6", {"[1F 74] US t: auto teste"}, 3},
};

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

    for (const Click& click : clicks) {
        auto* button = form.findChild<QPushButton*>(QString::fromLatin1(click.button));
        ASSERT_NE(button, nullptr) << click.button;
        EXPECT_EQ(ClickAndReadErrorBox(button), "") << click.button;
        std::vector<std::string> expected = click.log;
        if (click.savedNumber != 0)
            expected.push_back(SavedLine(dir, click.savedNumber));
        ExpectLog(simulator.LinesUntilMarker(), expected, click.button);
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
