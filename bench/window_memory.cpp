// The floor for the window's memory: a bare Qt Widgets window with the
// program's controls, texts and places, made in code, with Qt's own fonts,
// no style sheet and no icon. bench/window-memory.sh sets its resident
// memory beside the program's.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>

namespace {

struct Control {
    enum Kind { Label, Button, Edit } kind;
    int left, top, width, height;
    const char* text;  // UTF-8
};

const Control controls[] = {
    {Control::Label, 72, 16, 195, 13, "   TESTE COMUNICA\u00C7\u00C3O RQ-4700"},
    {Control::Label, 104, 224, 114, 16, "www.torvi.example"},
    {Control::Label, 16, 48, 52, 13, " Abrir Porta"},
    {Control::Button, 104, 48, 225, 49, "TESTE DE IMPRESS\u00C3O"},
    {Control::Button, 248, 112, 75, 25, "Beep"},
    {Control::Button, 168, 112, 75, 25, "Feed"},
    {Control::Button, 8, 112, 75, 25, "Guilhotina"},
    {Control::Button, 88, 112, 75, 25, "Gaveta"},
    {Control::Edit, 8, 72, 73, 21, "COM1"},
    {Control::Button, 8, 144, 321, 65, "AUTO TESTE"},
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("EXEMPLO EM KALDRI DIRETO"));
    window.setGeometry(304, 231, 338, 264);
    // The program's window scrolls its controls when it is made smaller.
    auto* area = new QScrollArea(&window);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    auto* canvas = new QWidget;
    canvas->resize(338, 264);
    for (const Control& control : controls) {
        const QString text = QString::fromUtf8(control.text);
        QWidget* widget = nullptr;
        switch (control.kind) {
        case Control::Label:
            widget = new QLabel(text, canvas);
            break;
        case Control::Button:
            widget = new QPushButton(text, canvas);
            break;
        case Control::Edit:
            widget = new QLineEdit(text, canvas);
            break;
        }
        widget->setGeometry(control.left, control.top, control.width, control.height);
    }
    area->setWidget(canvas);
    window.setCentralWidget(area);
    window.show();
    return application.exec();
}
