#pragma once

#include <memory>

#include <QMainWindow>
#include <QPixmap>

#include "port_help/present_ports.h"

namespace Ui {
class TForm1;
}

namespace rq {

// The program's one window, made from its stored form (form1.ui): the port
// field and the six buttons, each running its printer action on the port
// named in the field. An error leaving a handler ends in the error box, with
// what the system tells of the port beneath it. The field suggests the ports
// that lookup finds (port_suggestions.h) and shows its whole name, and the
// device it reaches, as its tooltip.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr, PortLookup lookup = PresentPorts);
    ~TForm1() override;

private slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

private:
    std::string PortName() const;

    std::unique_ptr<Ui::TForm1> m_ui;
    PortLookup m_lookup;
};

// The pictures the stored form names (its pixmap function): "MAINICON", the
// program's icon, is the XPM compiled into the program (app/mainicon.xpm),
// which Qt reads by itself, with no image plug-in and no look at its type.
// Any other name gives a null pixmap.
QPixmap FormPixmap(const char* name);

}  // namespace rq
