#include "window_driver.h"

#include <algorithm>
#include <iterator>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <dirent.h>
#include <unistd.h>

#include "tool_commands.h"

namespace rq::test {

void WindowDriver::Start()
{
    form = std::make_unique<TForm1>(nullptr, lookup);
    form->show();
    form->activateWindow();
    QCoreApplication::processEvents();
}

void WindowDriver::SetField(const std::string& text) const
{
    Edit1()->setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

void WindowDriver::Click(const char* name) const
{
    QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton);
}

void WindowDriver::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    QTest::keyClick(form->windowHandle(), key, modifiers);
}

void WindowDriver::Hold(Qt::Key key, int repeats) const
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QWindow* window = form->windowHandle();
    QTest::simulateEvent(window, true, key, Qt::NoModifier, text, false);
    for (int i = 0; i < repeats; ++i) {
        QTest::simulateEvent(window, false, key, Qt::NoModifier, text, true);
        QTest::simulateEvent(window, true, key, Qt::NoModifier, text, true);
    }
    QTest::simulateEvent(window, false, key, Qt::NoModifier, text, false);
}

std::string WindowDriver::FocusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(none)";
}

std::string WindowDriver::ErrorRound(const std::string& field, const std::string& feedPath)
{
    SetField(field);
    Button("Button1")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Tab);
    const std::string cut = ToolCommandNamed("Cut").button;
    if (FocusName() != cut)
        return "focus not on " + cut + " before the click";
    const std::multiset<std::string> before = OpenTargets();
    ErrorBoxWatch box;
    Press(Qt::Key_Space);
    QCoreApplication::processEvents();
    const std::string focus = FocusName() + (Active() ? "" : " (window not active)");
    const std::string leftOpen = NewTargets(before, OpenTargets());

    SetField(feedPath);
    Click(ToolCommandNamed("Feed").button);
    QFile feedFile(QString::fromStdString(feedPath));
    const std::string feed = feedFile.open(QIODevice::ReadOnly)
                                 ? feedFile.readAll().toHex(' ').toUpper().toStdString()
                                 : "nothing";
    feedFile.remove();
    return box.Seen() + " / focus " + focus + " / feed " + feed + " / left open " + leftOpen;
}

namespace {

std::string IconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical: return "critical";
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
    const std::string modality = box.windowModality() == Qt::ApplicationModal ? "application modal"
                                 : box.windowModality() == Qt::WindowModal    ? "window modal"
                                                                              : "not modal";
    std::string detail;
    if (!box.informativeText().isEmpty()) {
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        detail = "|" + std::string(label && label->textFormat() == Qt::PlainText ? "" : "(as markup) ") +
                 box.informativeText().toStdString();
    }
    return box.text().toStdString() + "|" + box.windowTitle().toStdString() + "|" +
           IconName(box.icon()) + "|" + buttons + "|" + modality + detail;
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

std::string NewTargets(const std::multiset<std::string>& before, const std::multiset<std::string>& after)
{
    std::multiset<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(added, added.end()));
    std::string list;
    for (const std::string& target : added)
        list += (list.empty() ? "" : ", ") + target;
    return list.empty() ? "nothing" : list;
}

}  // namespace rq::test
