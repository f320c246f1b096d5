// Takes the README's pictures of the port field's list and of an error box
// with its detail, from the real window and the real lookup: port-pictures.sh
// runs it under umockdev-run with the tests' mocked devices, on Qt's
// offscreen platform. A picture tool, not a test.
//
//   app_port_pictures LIST-PICTURE BOX-PICTURE

#include <cstdio>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

#include "qt/application.h"
#include "qt_window.h"

namespace {

// The window and the list open under its field, as the screen shows them.
QImage WindowWithList(QWidget& form, QWidget& list)
{
    const QRect area = form.frameGeometry().united(list.geometry()).adjusted(-8, -8, 8, 8);
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(QColor(0x5A, 0x6E, 0x82));
    QPainter painter(&picture);
    painter.drawPixmap(form.geometry().topLeft() - area.topLeft(), form.grab());
    painter.drawPixmap(list.geometry().topLeft() - area.topLeft(), list.grab());
    return picture;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);
    rq::SetUpApplication();
    rq::test::WindowDriver driver;
    driver.Start(rq::PresentPorts);

    driver.Focus("Edit1");
    driver.Press(rq::test::Key::Down);
    QListWidget* list = rq::test::WindowDriver::Toolkit::PortList();
    if (!list) {
        std::fprintf(stderr, "no list under the field\n");
        return 1;
    }
    const bool listSaved = WindowWithList(*driver.Native().form, *list).save(QString::fromLocal8Bit(argv[1]));
    driver.Press(rq::test::Key::Escape);

    // The box is taken from inside its own event loop, once it is shown.
    bool boxSaved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            watch.stop();
            boxSaved = box->grab().save(QString::fromLocal8Bit(argv[2]));
            box->accept();
        }
    });
    watch.start(0);
    driver.SetField("/dev/ttyUSB1");
    driver.Click("Button2");
    return listSaved && boxSaved ? 0 : 1;
}
