#include <set>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "form_design.h"
#include "printer/test_receipt.h"
#include "qt_window.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

class FormLayoutTest : public WindowTest {
protected:
    WindowDriver::Toolkit& qt = window.Native();
};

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
    EXPECT_EQ(qt.form->windowTitle().toStdString(), designedWindow.caption);
    EXPECT_EQ(qt.form->pos(), QPoint(designedWindow.left, designedWindow.top));
    EXPECT_EQ(qt.form->size(), QSize(designedWindow.clientWidth, designedWindow.clientHeight)) << "the client area";

    for (const Designed& control : designedControls) {
        SCOPED_TRACE(control.name);
        auto* widget = qt.Find<QWidget>(control.name);
        ASSERT_NE(widget, nullptr);
        switch (control.kind) {
        case DesignedKind::Label:
            ASSERT_NE(qobject_cast<QLabel*>(widget), nullptr);
            // The table's size is the one the design font gave; a label
            // takes the size of its text, whatever the font.
            EXPECT_EQ(widget->pos(), QPoint(control.left, control.top));
            EXPECT_EQ(widget->size(), widget->sizeHint());
            EXPECT_GE(widget->width(),
                      widget->fontMetrics().horizontalAdvance(QString::fromUtf8(control.text)));
            break;
        case DesignedKind::Button:
        case DesignedKind::Edit:
            EXPECT_EQ(qobject_cast<QPushButton*>(widget) != nullptr, control.kind == DesignedKind::Button);
            EXPECT_EQ(qobject_cast<QLineEdit*>(widget) != nullptr, control.kind == DesignedKind::Edit);
            EXPECT_EQ(widget->geometry(),
                      QRect(control.left, control.top, control.width, control.height));
            break;
        }
        EXPECT_EQ(Text(widget), control.text);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_FALSE(button->isDefault()) << "never a default button";
        }
        EXPECT_EQ(QFontInfo(widget->font()).pixelSize(), control.fontHeight);
        EXPECT_EQ(widget->font().bold(), control.bold);
        EXPECT_EQ(widget->font().family().toStdString(), designedWindow.fontFace);
        EXPECT_FALSE(QFontInfo(widget->font()).fixedPitch());
        if (control.tabOrder < 0) {
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
        }
    }
    EXPECT_EQ(TabChain(qt.Button("Button1")), DesignedTabOrder());
}

TEST_F(FormLayoutTest, PortFieldHasNoLengthLimitOfItsOwn)
{
    const QString longName(40000, QLatin1Char('a'));
    qt.Edit1()->setText(longName);
    EXPECT_EQ(qt.Edit1()->text(), longName);
}

TEST_F(FormLayoutTest, WebAddressIsTheOneOnTheReceipt)
{
    EXPECT_EQ(qt.Find<QLabel>("Label2")->text().toStdString(), std::string(VendorWebAddress));
}

TEST_F(FormLayoutTest, ResizingMovesAndStretchesNothingAndScrollsWhenSmaller)
{
    std::vector<QRect> before;
    for (const Designed& control : designedControls)
        before.push_back(qt.Find<QWidget>(control.name)->geometry());
    auto* area = qt.form->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    for (const QSize size : {QSize(200, 150), QSize(600, 500)}) {
        SCOPED_TRACE(size.width());
        qt.form->resize(size);
        QCoreApplication::processEvents();
        ASSERT_EQ(qt.form->size(), size);
        const bool smaller = size.width() < designedWindow.clientWidth;
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), smaller);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), smaller);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(qt.Find<QWidget>(designedControls[i].name)->geometry(), before[i]) << designedControls[i].name;
    }
}

TEST_F(FormLayoutTest, IconIsTheCompiledInPicture)
{
    QImageReader reader(QStringLiteral(RQ_ICON_XPM));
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

    ASSERT_FALSE(qt.form->windowIcon().isNull());
    const QImage windowIcon = qt.form->windowIcon().pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(windowIcon.convertToFormat(QImage::Format_ARGB32), picture);
}

}  // namespace
}  // namespace rq::test
