#include "qt/application.h"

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
#include <QMessageBox>
#include <QPointer>

#include "application_title.h"
#include "qt/command_line.h"
#include "qt/display.h"
#include "qt/form1.h"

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

}  // namespace

void ShowException(const std::string& message)
{
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // A child of the active window, so that it opens over it, on its screen.
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), BoxText(message), QMessageBox::Ok,
                    window);
    box.setTextFormat(Qt::PlainText);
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
