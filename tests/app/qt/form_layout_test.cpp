#include <set>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "printer/test_receipt.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

enum class Kind { Label, Button, Edit };

// The window's controls as designed, in the order of the stored form.
struct Designed {
    const char* name;
    Kind kind;
    int left, top, width, height;
    const char* text;  // UTF-8
    int fontPixels;
    bool bold;
    int tabOrder;  // -1: takes no focus
};

const Designed designed[] = {
    {"Label1", Kind::Label, 72, 16, 195, 13, "   TESTE COMUNICA\u00C7\u00C3O RQ-4700", 12, true, -1},
    {"Label2", Kind::Label, 104, 224, 114, 16, "www.torvi.example", 13, false, -1},
    {"Label3", Kind::Label, 16, 48, 52, 13, " Abrir Porta", 11, false, -1},
    {"Button1", Kind::Button, 104, 48, 225, 49, "TESTE DE IMPRESS\u00C3O", 11, false, 0},
    {"Button2", Kind::Button, 248, 112, 75, 25, "Beep", 11, false, 1},
    {"Button3", Kind::Button, 168, 112, 75, 25, "Feed", 11, false, 2},
    {"Button4", Kind::Button, 8, 112, 75, 25, "Guilhotina", 11, false, 3},
    {"Button5", Kind::Button, 88, 112, 75, 25, "Gaveta", 11, false, 4},
    {"Edit1", Kind::Edit, 8, 72, 73, 21, "COM1", 11, false, 5},
    {"Button6", Kind::Button, 8, 144, 321, 65, "AUTO TESTE", 11, false, 6},
};

using FormLayoutTest = WindowTest;

std::string Text(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text().toStdString();
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text().toStdString();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text().toStdString();
    return "(not a control)";
}

// The controls in the order Tab takes them, from the first one.
std::vector<std::string> TabChain(QWidget* first)
{
    std::vector<std::string> chain;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return chain;
}

TEST_F(FormLayoutTest, WindowAndControlsAreAsDesigned)
{
    EXPECT_EQ(form->windowTitle().toStdString(), "EXEMPLO EM KALDRI DIRETO");
    EXPECT_EQ(form->pos(), QPoint(304, 231));
    EXPECT_EQ(form->size(), QSize(338, 264)) << "the client area";

    std::vector<std::string> tabOrder(7);
    for (const Designed& control : designed) {
        SCOPED_TRACE(control.name);
        auto* widget = Find<QWidget>(control.name);
        ASSERT_NE(widget, nullptr);
        switch (control.kind) {
        case Kind::Label:
            ASSERT_NE(qobject_cast<QLabel*>(widget), nullptr);
            // The table's size is the one the design font gave; a label
            // takes the size of its text, whatever the font.
            EXPECT_EQ(widget->pos(), QPoint(control.left, control.top));
            EXPECT_EQ(widget->size(), widget->sizeHint());
            EXPECT_GE(widget->width(),
                      widget->fontMetrics().horizontalAdvance(QString::fromUtf8(control.text)));
            break;
        case Kind::Button:
        case Kind::Edit:
            EXPECT_EQ(qobject_cast<QPushButton*>(widget) != nullptr, control.kind == Kind::Button);
            EXPECT_EQ(qobject_cast<QLineEdit*>(widget) != nullptr, control.kind == Kind::Edit);
            EXPECT_EQ(widget->geometry(),
                      QRect(control.left, control.top, control.width, control.height));
            break;
        }
        EXPECT_EQ(Text(widget), control.text);
        EXPECT_EQ(QFontInfo(widget->font()).pixelSize(), control.fontPixels);
        EXPECT_EQ(widget->font().bold(), control.bold);
        EXPECT_EQ(widget->font().family().toStdString(), "MS Sans Serif");
        EXPECT_FALSE(QFontInfo(widget->font()).fixedPitch());
        if (control.tabOrder < 0)
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
        else
            tabOrder[control.tabOrder] = control.name;
    }
    EXPECT_EQ(TabChain(Button("Button1")), tabOrder);
}

TEST_F(FormLayoutTest, PortFieldHasNoLengthLimitOfItsOwn)
{
    const QString longName(40000, QLatin1Char('a'));
    Edit1()->setText(longName);
    EXPECT_EQ(Edit1()->text(), longName);
}

TEST_F(FormLayoutTest, WebAddressIsTheOneOnTheReceipt)
{
    EXPECT_EQ(Find<QLabel>("Label2")->text().toStdString(), std::string(VendorWebAddress));
}

TEST_F(FormLayoutTest, ResizingMovesAndStretchesNothingAndScrollsWhenSmaller)
{
    std::vector<QRect> before;
    for (const Designed& control : designed)
        before.push_back(Find<QWidget>(control.name)->geometry());
    auto* area = form->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    for (const QSize size : {QSize(200, 150), QSize(600, 500)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        QCoreApplication::processEvents();
        ASSERT_EQ(form->size(), size);
        const bool smaller = size.width() < 338;
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), smaller);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), smaller);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(Find<QWidget>(designed[i].name)->geometry(), before[i]) << designed[i].name;
    }
}

TEST_F(FormLayoutTest, IconIsTheCompiledInPicture)
{
    QImageReader reader(QStringLiteral(":/MAINICON"));
    EXPECT_EQ(reader.format(), "xpm");
    const QImage picture = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(32, 32));
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    }
    EXPECT_LE(colours.size(), 16u);
    EXPECT_GE(colours.size(), 3u) << "a picture, not a blank";

    ASSERT_FALSE(form->windowIcon().isNull());
    const QImage windowIcon = form->windowIcon().pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(windowIcon.convertToFormat(QImage::Format_ARGB32), picture);
}

}  // namespace
}  // namespace rq::test
