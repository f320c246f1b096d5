#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include "qt_window.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

TEST(Program, WithoutADisplaySaysSoInOneLineAndFails)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RQ_PROGRAM_FILE), {});
    ASSERT_TRUE(program.waitForFinished(-1));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(program.readAllStandardError().toStdString(),
              "rq4700-teste: n\u00E3o h\u00E1 tela para abrir a janela "
              "(defina DISPLAY ou WAYLAND_DISPLAY)\n");
}

using ShutDownTest = WindowTest;

TEST_F(ShutDownTest, ClosingTheWindowEndsTheLoopWithoutAQuestion)
{
    const std::unique_ptr<TForm1>& form = window.Native().form;
    bool closed = false;
    QTimer::singleShot(0, form.get(), [&] { closed = form->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace rq::test
