#include "qt_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWindow>

#include <dirent.h>
#include <unistd.h>

#include "qt/application.h"
#include "targets.h"

namespace rq::test {

namespace {

struct QtKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;  // what the key types, for a key held down
};

QtKey QtKeyOf(Key key)
{
    switch (key) {
    case Key::Tab: return {Qt::Key_Tab, Qt::NoModifier, "\t"};
    case Key::ShiftTab: return {Qt::Key_Tab, Qt::ShiftModifier, ""};
    case Key::Left: return {Qt::Key_Left, Qt::NoModifier, ""};
    case Key::Right: return {Qt::Key_Right, Qt::NoModifier, ""};
    case Key::Up: return {Qt::Key_Up, Qt::NoModifier, ""};
    case Key::Down: return {Qt::Key_Down, Qt::NoModifier, ""};
    case Key::AltDown: return {Qt::Key_Down, Qt::AltModifier, ""};
    case Key::AltUp: return {Qt::Key_Up, Qt::AltModifier, ""};
    case Key::PageUp: return {Qt::Key_PageUp, Qt::NoModifier, ""};
    case Key::PageDown: return {Qt::Key_PageDown, Qt::NoModifier, ""};
    case Key::Space: return {Qt::Key_Space, Qt::NoModifier, " "};
    case Key::Enter: return {Qt::Key_Return, Qt::NoModifier, "\r"};
    case Key::KeypadEnter: return {Qt::Key_Enter, Qt::KeypadModifier, "\r"};
    case Key::Escape: return {Qt::Key_Escape, Qt::NoModifier, "\x1B"};
    case Key::Backspace: return {Qt::Key_Backspace, Qt::NoModifier, "\b"};
    }
    throw std::logic_error("a key with no Qt key");
}

ScreenRect PlaceOf(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// A pseudo-terminal, which keeps every byte written to it.
class TerminalRecorder : public Recorder {
public:
    std::string FieldName() const override { return terminal_.DeviceName(); }
    std::string Take() override { return terminal_.Take(); }

private:
    PseudoTerminal terminal_;
};

}  // namespace

void QtWindow::Start(PortLookup lookup)
{
    form = std::make_unique<TForm1>(nullptr, std::move(lookup));
    form->show();
    form->activateWindow();
    QCoreApplication::processEvents();
}

void QtWindow::SetField(const std::string& text)
{
    Edit1()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtWindow::SetFieldUtf16(const std::u16string& text) { Edit1()->setText(QString::fromStdU16String(text)); }

std::u16string QtWindow::FieldUtf16() const { return Edit1()->text().toStdU16String(); }

std::string QtWindow::FieldSelection() const
{
    const QLineEdit* field = Edit1();
    if (!field->hasSelectedText())
        return std::to_string(field->cursorPosition()) + "-" + std::to_string(field->cursorPosition());
    return std::to_string(field->selectionStart()) + "-" + std::to_string(field->selectionEnd());
}

void QtWindow::SelectInField(int start, int end)
{
    if (start == end)
        Edit1()->setCursorPosition(start);
    else
        Edit1()->setSelection(start, end - start);
}

void QtWindow::Click(const std::string& name)
{
    QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton);
    QCoreApplication::processEvents();
}

void QtWindow::ClickField(int x)
{
    QTest::mouseClick(Edit1(), Qt::LeftButton, Qt::NoModifier, QPoint(x, Edit1()->height() / 2));
    QCoreApplication::processEvents();
}

void QtWindow::Focus(const std::string& name) { Find<QWidget>(name)->setFocus(Qt::TabFocusReason); }

std::string QtWindow::FocusName() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(none)";
}

void QtWindow::Press(Key key)
{
    const QtKey pressed = QtKeyOf(key);
    QTest::keyClick(form->windowHandle(), pressed.key, pressed.modifiers);
    QCoreApplication::processEvents();
}

void QtWindow::Hold(Key key, int repeats)
{
    const QtKey held = QtKeyOf(key);
    const QString text = QString::fromLatin1(held.text);
    QWindow* window = form->windowHandle();
    QTest::simulateEvent(window, true, held.key, held.modifiers, text, false);
    for (int i = 0; i < repeats; ++i) {
        QTest::simulateEvent(window, false, held.key, held.modifiers, text, true);
        QTest::simulateEvent(window, true, held.key, held.modifiers, text, true);
    }
    QTest::simulateEvent(window, false, held.key, held.modifiers, text, false);
    QCoreApplication::processEvents();
}

// Each character as one key event with its text, as an input method
// delivers it: a character beyond the 16-bit range in its two halves.
void QtWindow::Type(const std::string& text)
{
    QWindow* window = form->windowHandle();
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (qsizetype at = 0; at < typed.size();) {
        const qsizetype units = typed.at(at).isHighSurrogate() && at + 1 < typed.size() ? 2 : 1;
        const QString character = typed.mid(at, units);
        for (const bool press : {true, false})
            QTest::simulateEvent(window, press, Qt::Key_unknown, Qt::NoModifier, character, false);
        at += units;
    }
    QCoreApplication::processEvents();
}

std::unique_ptr<BoxWatch> QtWindow::WatchForBox() { return std::make_unique<ErrorBoxWatch>(); }

bool QtWindow::BoxOpen() const { return QApplication::activeModalWidget() != nullptr; }

std::string QtWindow::Title() const { return ApplicationTitle().toStdString(); }

std::string QtWindow::TitleFor(const std::string& programFile) const
{
    return ApplicationTitleFor(QString::fromStdString(programFile)).toStdString();
}

QListWidget* QtWindow::PortList() { return qobject_cast<QListWidget*>(QApplication::activePopupWidget()); }

std::vector<std::string> QtWindow::PortListLines() const
{
    std::vector<std::string> lines;
    if (QListWidget* list = PortList()) {
        for (int row = 0; row < list->count(); ++row)
            lines.push_back(list->item(row)->text().toStdString());
    }
    return lines;
}

std::string QtWindow::PortListCurrent() const
{
    QListWidget* list = PortList();
    return list && list->currentItem() ? list->currentItem()->text().toStdString() : "(none)";
}

ScreenRect QtWindow::PortListPlace() const
{
    QListWidget* list = PortList();
    return list ? PlaceOf(list->geometry()) : ScreenRect{};
}

ScreenRect QtWindow::FieldPlace() const
{
    return PlaceOf(QRect(Edit1()->mapToGlobal(QPoint(0, 0)), Edit1()->size()));
}

ScreenRect QtWindow::ScreenRoom() const { return PlaceOf(Edit1()->screen()->availableGeometry()); }

bool QtWindow::PortListShowsWholeLines() const
{
    QListWidget* list = PortList();
    return list && list->width() >= list->sizeHintForColumn(0);
}

void QtWindow::PointAtPortLine(int row)
{
    if (QListWidget* list = PortList()) {
        QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }
}

void QtWindow::ClickPortLine(int row)
{
    if (QListWidget* list = PortList()) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }
}

// The list, while open, holds the mouse, as X11 grabs it for a popup: a
// click anywhere reaches the list, at the point where it was made.
void QtWindow::ClickForm()
{
    const QPoint at = form->mapToGlobal(QPoint(2, 2));
    QWidget* receiver = PortList() ? static_cast<QWidget*>(PortList()) : form.get();
    QTest::mouseClick(receiver, Qt::LeftButton, Qt::NoModifier, receiver->mapFromGlobal(at));
    QCoreApplication::processEvents();
}

void QtWindow::MoveForm(int right)
{
    form->move(form->pos() + QPoint(right, 0));
    QCoreApplication::processEvents();
}

bool QtWindow::MenuHasTheKeys() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }

std::string QtWindow::ToolTip() const
{
    return QTextDocumentFragment::fromHtml(Edit1()->toolTip())
        .toPlainText()
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .toStdString();
}

std::multiset<std::string> QtWindow::HeldOpen() const { return OpenTargets(); }

std::unique_ptr<Recorder> QtWindow::MakeRecorder() const { return std::make_unique<TerminalRecorder>(); }

std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<QtWindow>(); }

QtWindow& QtWindowOf(WindowDriver& driver) { return dynamic_cast<QtWindow&>(driver); }

namespace {

std::string IconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical: return "error";
    case QMessageBox::Warning: return "warning";
    case QMessageBox::Information: return "information";
    case QMessageBox::Question: return "question";
    default: return "none";
    }
}

std::string Describe(const QMessageBox& box)
{
    std::string buttons;
    for (const QAbstractButton* button : box.buttons())
        buttons += (buttons.empty() ? "" : ",") + button->text().remove(QLatin1Char('&')).toStdString();
    // The program has one window: a box modal for the application holds it.
    const std::string modality = box.windowModality() == Qt::ApplicationModal ? "modal"
                                 : box.windowModality() == Qt::WindowModal    ? "modal to its parent only"
                                                                              : "not modal";
    std::string detail;
    if (!box.informativeText().isEmpty()) {
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        detail = "|" + std::string(label && label->textFormat() == Qt::PlainText ? "" : "(as markup) ") +
                 box.informativeText().toStdString();
    }
    return box.text().toStdString() + "|" + box.windowTitle().toStdString() + "|" + IconName(box.icon()) + "|" +
           buttons + "|" + modality + detail;
}

}  // namespace

ErrorBoxWatch::ErrorBoxWatch(BoxReading reading) : reading_(reading) { qApp->installEventFilter(this); }

ErrorBoxWatch::~ErrorBoxWatch() { qApp->removeEventFilter(this); }

bool ErrorBoxWatch::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box || event->type() != QEvent::Show)
        return false;
    if (reading_ == BoxReading::WhenShown) {
        QTimer::singleShot(0, this, [this] { Read(false); });
        return false;
    }
    auto* poll = new QTimer(box);
    const QDeadlineTimer deadline(10000);
    connect(poll, &QTimer::timeout, this, [this, box, poll, deadline] {
        const bool painted = ShownAsDrawn(*box);
        if (painted || deadline.hasExpired()) {
            poll->stop();
            Read(painted);
        }
    });
    poll->start(10);
    return false;
}

void ErrorBoxWatch::Read(bool painted)
{
    auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!modal) {
        seen_ = "a box that is not the active modal window";
        return;
    }
    seen_ = Describe(*modal);
    if (reading_ == BoxReading::OncePainted)
        seen_ += painted ? "|painted" : "|not painted";
    if (QAbstractButton* ok = modal->button(QMessageBox::Ok))
        ok->click();
    else
        modal->reject();
}

bool ShownAsDrawn(QWidget& window)
{
    QScreen* screen = window.screen();
    if (!screen || !window.isVisible())
        return false;
    const QImage shown = screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !drawn.isNull() && shown == drawn;
}

std::multiset<std::string> OpenTargets()
{
    std::multiset<std::string> targets;
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        throw std::runtime_error("cannot list /proc/self/fd");
    while (const dirent* entry = readdir(descriptors)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[4096];
        const ssize_t length =
            readlinkat(dirfd(descriptors), entry->d_name, target, sizeof target - 1);
        if (length < 0)
            continue;
        const std::string name(target, static_cast<std::size_t>(length));
        // The listing's own descriptor, and Qt's thread wake-ups.
        if (name.compare(0, 6, "/proc/") != 0 && name != "anon_inode:[eventfd]")
            targets.insert(name);
    }
    closedir(descriptors);
    return targets;
}

}  // namespace rq::test
