#include "qt/application.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include "application_title.h"
#include "box_text.h"
#include "qt/command_line.h"
#include "qt/display.h"
#include "qt/form1.h"
#include "qt/spare_descriptors.h"

namespace rq {

QString ApplicationTitleFor(const QString& programFile)
{
    const auto lower = [](std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
    };
    // Only "/" ends a folder: a backslash is part of a Linux file's name.
    return QString::fromStdString(ApplicationTitleFor(programFile.toStdString(), "/", lower));
}

QString ApplicationTitle() { return ApplicationTitleFor(QCoreApplication::applicationFilePath()); }

namespace {

QString BoxText(const std::string& message)
{
    const std::string text = ErrorBoxText(message);
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt draws the box on X11 in shared memory whose descriptor the X server
// hands over: with no descriptor free to take it the connection breaks, the
// box is never drawn and the window answers no more. The first box takes one
// more for each icon theme Qt reads the box's icon from (it keeps each
// theme's cache open) and two while it loads the image plug-ins: three with
// hicolor alone, four with Adwaita and hicolor. Later boxes take one. Eight,
// put aside from the start, leave room for a longer chain of themes.
SpareDescriptors& ErrorBoxSpares()
{
    static SpareDescriptors spares(8);
    return spares;
}

}  // namespace

void ShowException(const std::string& message) { ShowException(message, std::string()); }

void ShowException(const std::string& message, const std::string& detail)
{
    const SpareDescriptors::Lent descriptors(ErrorBoxSpares());
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // A child of the active window, so that it opens over it, on its screen.
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), BoxText(message), QMessageBox::Ok,
                    window);
    box.setTextFormat(Qt::PlainText);
    if (!detail.empty()) {
        box.setInformativeText(QString::fromUtf8(detail.data(), static_cast<qsizetype>(detail.size())));
        // Its own label, which would take a name with "<" in it for markup,
        // and which the box would wrap to the width of its short first line.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setTextFormat(Qt::PlainText);
            const QFontMetrics metrics(label->font());
            // At most 80 characters wide, and half the screen's work area;
            // a longer word breaks at a zero-width space, which the label
            // wraps at and nobody sees.
            const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
            int room = 80 * metrics.averageCharWidth();
            if (screen)
                room = std::min(room, screen->availableGeometry().width() / 2);
            const auto widthOf = [&metrics](std::u16string_view piece) {
                return metrics.horizontalAdvance(
                    QString(reinterpret_cast<const QChar*>(piece.data()), static_cast<qsizetype>(piece.size())));
            };
            const QString text = label->text();
            const std::u16string broken = BreakLongWords(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                                             static_cast<std::size_t>(text.size())),
                                                         room, u"\u200B", widthOf);
            label->setText(QString::fromUtf16(broken.data(), static_cast<qsizetype>(broken.size())));
            int widest = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            label->setMinimumWidth(std::min(widest, room));
        }
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Not every window system gives the activation back by itself.
    if (window)
        window->activateWindow();
    if (focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

void KeepStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int held = fd == STDOUT_FILENO ? open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                             : open("/dev/null", O_RDWR | O_CLOEXEC);
        if (held >= 0 && held != fd) {
            dup3(held, fd, O_CLOEXEC);
            close(held);
        }
    }
}

void SetUpApplication()
{
    ErrorBoxSpares();
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

int RunApplication(int argc, char* argv[])
{
    KeepStandardDescriptors();
    if (const std::optional<std::string> answer = CommandLineAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const std::string problem = DisplayProblem(DisplaySettingOf(argc, argv));
    if (!problem.empty()) {
        // Said before Qt starts, which would abort with a longer story.
        const char* program = argc > 0 && argv[0] ? argv[0] : "rq4700-teste";
        if (const char* slash = std::strrchr(program, '/'))
            program = slash + 1;
        std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    SetUpApplication();
    TForm1 form;
    form.show();
    return application.exec();
}

}  // namespace rq
