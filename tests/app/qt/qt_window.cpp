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

WindowDriver::WindowDriver() : toolkit_(std::make_unique<Toolkit>()) {}

WindowDriver::~WindowDriver() = default;

void WindowDriver::Start(PortLookup lookup)
{
    Toolkit& qt = *toolkit_;
    qt.form = std::make_unique<TForm1>(nullptr, std::move(lookup));
    qt.form->show();
    qt.form->activateWindow();
    QCoreApplication::processEvents();
}

void WindowDriver::Close() { toolkit_->form.reset(); }

bool WindowDriver::Active() const { return toolkit_->form && toolkit_->form->isActiveWindow(); }

bool WindowDriver::Visible() const { return toolkit_->form && toolkit_->form->isVisible(); }

void WindowDriver::SetField(const std::string& text)
{
    toolkit_->Edit1()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void WindowDriver::SetFieldUtf16(const std::u16string& text)
{
    toolkit_->Edit1()->setText(QString::fromStdU16String(text));
}

std::u16string WindowDriver::FieldUtf16() const { return toolkit_->Edit1()->text().toStdU16String(); }

std::string WindowDriver::FieldSelection() const
{
    const QLineEdit* field = toolkit_->Edit1();
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int end = field->hasSelectedText() ? field->selectionEnd() : field->cursorPosition();
    return std::to_string(start) + "-" + std::to_string(end);
}

void WindowDriver::SelectInField(int start, int end)
{
    QLineEdit* field = toolkit_->Edit1();
    if (start == end)
        field->setCursorPosition(start);
    else
        field->setSelection(start, end - start);
}

void WindowDriver::Click(const std::string& name)
{
    QTest::mouseClick(toolkit_->Find<QWidget>(name), Qt::LeftButton);
    QCoreApplication::processEvents();
}

void WindowDriver::ClickField(int x)
{
    QLineEdit* field = toolkit_->Edit1();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(x, field->height() / 2));
    QCoreApplication::processEvents();
}

void WindowDriver::Focus(const std::string& name) { toolkit_->Find<QWidget>(name)->setFocus(Qt::TabFocusReason); }

std::string WindowDriver::FocusName() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(none)";
}

void WindowDriver::Press(Key key)
{
    const QtKey pressed = QtKeyOf(key);
    QTest::keyClick(toolkit_->form->windowHandle(), pressed.key, pressed.modifiers);
    QCoreApplication::processEvents();
}

// As X11 delivers a key held down: a press, then each repeat as a release
// and a press marked as repeats, then the release.
void WindowDriver::Hold(Key key, int repeats)
{
    const QtKey held = QtKeyOf(key);
    const QString text = QString::fromLatin1(held.text);
    QWindow* window = toolkit_->form->windowHandle();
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
void WindowDriver::Type(const std::string& text)
{
    QWindow* window = toolkit_->form->windowHandle();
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

void WindowDriver::DeliverWaiting() { QCoreApplication::processEvents(); }

std::unique_ptr<BoxWatch> WindowDriver::WatchForBox() { return std::make_unique<ErrorBoxWatch>(); }

bool WindowDriver::BoxOpen() const { return QApplication::activeModalWidget() != nullptr; }

std::string WindowDriver::Title() const { return ApplicationTitle().toStdString(); }

std::string WindowDriver::TitleFor(const std::string& programFile) const
{
    return ApplicationTitleFor(QString::fromStdString(programFile)).toStdString();
}

QListWidget* WindowDriver::Toolkit::PortList()
{
    return qobject_cast<QListWidget*>(QApplication::activePopupWidget());
}

bool WindowDriver::PortListOpen() const { return Toolkit::PortList() != nullptr; }

std::vector<std::string> WindowDriver::PortListLines() const
{
    std::vector<std::string> lines;
    if (QListWidget* list = Toolkit::PortList()) {
        for (int row = 0; row < list->count(); ++row)
            lines.push_back(list->item(row)->text().toStdString());
    }
    return lines;
}

std::string WindowDriver::PortListCurrent() const
{
    QListWidget* list = Toolkit::PortList();
    return list && list->currentItem() ? list->currentItem()->text().toStdString() : "(none)";
}

ScreenRect WindowDriver::PortListPlace() const
{
    QListWidget* list = Toolkit::PortList();
    return list ? PlaceOf(list->geometry()) : ScreenRect{};
}

ScreenRect WindowDriver::FieldPlace() const
{
    const QLineEdit* field = toolkit_->Edit1();
    return PlaceOf(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()));
}

ScreenRect WindowDriver::ScreenRoom() const { return PlaceOf(toolkit_->Edit1()->screen()->availableGeometry()); }

bool WindowDriver::PortListShowsWholeLines() const
{
    QListWidget* list = Toolkit::PortList();
    return list && list->width() >= list->sizeHintForColumn(0);
}

void WindowDriver::PointAtPortLine(int row)
{
    if (QListWidget* list = Toolkit::PortList()) {
        QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }
}

void WindowDriver::ClickPortLine(int row)
{
    if (QListWidget* list = Toolkit::PortList()) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }
}

// The list, while open, holds the mouse, as X11 grabs it for a popup: a
// click anywhere reaches the list, at the point where it was made.
void WindowDriver::ClickForm()
{
    QWidget* form = toolkit_->form.get();
    const QPoint at = form->mapToGlobal(QPoint(2, 2));
    QWidget* receiver = Toolkit::PortList() ? Toolkit::PortList() : form;
    QTest::mouseClick(receiver, Qt::LeftButton, Qt::NoModifier, receiver->mapFromGlobal(at));
    QCoreApplication::processEvents();
}

void WindowDriver::MoveForm(int right)
{
    toolkit_->form->move(toolkit_->form->pos() + QPoint(right, 0));
    QCoreApplication::processEvents();
}

bool WindowDriver::MenuHasTheKeys() const
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

std::string WindowDriver::ToolTip() const
{
    return QTextDocumentFragment::fromHtml(toolkit_->Edit1()->toolTip())
        .toPlainText()
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .toStdString();
}

std::multiset<std::string> WindowDriver::HeldOpen() const { return OpenTargets(); }

std::unique_ptr<Recorder> WindowDriver::MakeRecorder() const { return std::make_unique<TerminalRecorder>(); }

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
                 box.informativeText().remove(QChar(0x200B)).toStdString();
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
    place_ = PlaceOf(modal->frameGeometry());
    // A label shows its text whole when it is as wide as its longest piece
    // that cannot wrap, and as tall as its lines take at its width.
    whole_ = true;
    for (const QLabel* label : modal->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        whole_ = whole_ && label->minimumSizeHint().width() <= label->width() && needed <= label->height();
    }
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
