#pragma once

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <QLineEdit>
#include <QObject>
#include <QPushButton>

#include "qt/form1.h"
#include "window_driver.h"

class QListWidget;

namespace rq::test {

// The Qt window behind a WindowDriver, which drives it as the user does:
// mouse clicks on controls, keys where the keyboard focus is, through the
// window system's way in (the platform's window), so that the application
// routes them as it routes the user's.
struct WindowDriver::Toolkit {
    // The control of that designer name; the case fails without it.
    template <typename Control>
    Control* Find(const std::string& name) const
    {
        if (auto* control = form->findChild<Control*>(QString::fromStdString(name)))
            return control;
        throw std::runtime_error("no control " + name);
    }
    QPushButton* Button(const std::string& name) const { return Find<QPushButton>(name); }
    QLineEdit* Edit1() const { return Find<QLineEdit>("Edit1"); }
    // The port field's list while it is open, or null.
    static QListWidget* PortList();

    std::unique_ptr<TForm1> form;
};

// When an error box is read: as soon as it is shown, or once the display
// shows it as it draws itself (ShownAsDrawn), which adds "|painted" to what
// was seen, or "|not painted" after ten seconds of waiting.
enum class BoxReading { WhenShown, OncePainted };

// The error box read from a timer started when it is shown, so that its own
// event loop runs the reading (see BoxWatch).
class ErrorBoxWatch : public QObject, public BoxWatch {
public:
    explicit ErrorBoxWatch(BoxReading reading = BoxReading::WhenShown);
    ~ErrorBoxWatch() override;
    std::string Seen() const override { return seen_; }
    ScreenRect Place() const override { return place_; }
    bool TextShownWhole() const override { return whole_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Read(bool painted);

    BoxReading reading_;
    std::string seen_ = "no box";
    ScreenRect place_{0, 0, 0, 0};
    bool whole_ = false;
};

// Whether the display shows the window, where it is, exactly as the window
// draws itself: the window system has its picture. For a platform with a
// screen to read back (xcb); the picture is read over the connection the
// application has, with no new descriptor.
bool ShownAsDrawn(QWidget& window);

// What this process's descriptors lead to. The event-loop wake-ups of Qt's
// own drawing threads, which come and go by themselves, are left out.
std::multiset<std::string> OpenTargets();

}  // namespace rq::test
