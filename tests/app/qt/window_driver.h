#pragma once

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <QLineEdit>
#include <QObject>
#include <QPushButton>

#include "qt/form1.h"

namespace rq::test {

// Drives the program's window as the user does: mouse clicks on controls,
// keys where the keyboard focus is. Needs the application to exist.
class WindowDriver {
public:
    // A fresh window, shown and made active, as the program starts it, with
    // lookup for the ports present.
    void Start();
    bool Active() const { return form && form->isActiveWindow(); }

    template <typename Control>
    Control* Find(const char* name) const
    {
        if (auto* control = form->findChild<Control*>(QString::fromLatin1(name)))
            return control;
        throw std::runtime_error(std::string("no control ") + name);
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QLineEdit* Edit1() const { return Find<QLineEdit>("Edit1"); }

    void SetField(const std::string& text) const;
    void Click(const char* name) const;
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // The key held down while the system repeats it, as X11 delivers that: a
    // press, then each repeat as a release and a press marked as repeats,
    // then the release.
    void Hold(Qt::Key key, int repeats) const;
    static std::string FocusName();

    // A failing click, made from the keyboard on Guilhotina with field as the
    // port, and what followed: the error box (see ErrorBoxWatch), where the
    // focus went back, whether Feed to feedPath works at once, and what the
    // click left open.
    std::string ErrorRound(const std::string& field, const std::string& feedPath);

    std::unique_ptr<TForm1> form;
    PortLookup lookup = PresentPorts;
};

// When an error box is read: as soon as it is shown, or once the display
// shows it as it draws itself (ShownAsDrawn), which adds "|painted" to what
// was seen, or "|not painted" after ten seconds of waiting.
enum class BoxReading { WhenShown, OncePainted };

// What the error box showed, read from the box itself while it is open, then
// closed with its button: "text|caption|icon|buttons|modality", then
// "|detail" when it has the lines beneath the first, or "no box".
// The box is read from a timer started when it is shown, so that its own
// event loop runs the reading.
class ErrorBoxWatch : public QObject {
public:
    explicit ErrorBoxWatch(BoxReading reading = BoxReading::WhenShown);
    ~ErrorBoxWatch() override;
    const std::string& Seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Read(bool painted);

    BoxReading reading_;
    std::string seen_ = "no box";
};

// Whether the display shows the window, where it is, exactly as the window
// draws itself: the window system has its picture. For a platform with a
// screen to read back (xcb); the picture is read over the connection the
// application has, with no new descriptor.
bool ShownAsDrawn(QWidget& window);

// What this process's descriptors lead to. The event-loop wake-ups of Qt's
// own drawing threads, which come and go by themselves, are left out.
std::multiset<std::string> OpenTargets();

// The targets in after that were not in before, or "nothing".
std::string NewTargets(const std::multiset<std::string>& before,
                       const std::multiset<std::string>& after);

}  // namespace rq::test
