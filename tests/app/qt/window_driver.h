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
    static std::string FocusName();

    // A failing click, made from the keyboard on Guilhotina with field as the
    // port, and what followed: the error box (see ErrorBoxWatch), where the
    // focus went back, whether Feed to feedPath works at once, and what the
    // click left open.
    std::string ErrorRound(const std::string& field, const std::string& feedPath);

    std::unique_ptr<TForm1> form;
    PortLookup lookup = PresentPorts;
};

// What the error box showed, read from the box itself while it is open, then
// closed with its button: "text|caption|icon|buttons|modality", then
// "|detail" when it has the lines beneath the first, or "no box".
// The box is read from a zero-time timer started when it is shown, so that
// its own event loop runs the reading.
class ErrorBoxWatch : public QObject {
public:
    ErrorBoxWatch();
    ~ErrorBoxWatch() override;
    const std::string& Seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string seen_ = "no box";
};

// What this process's descriptors lead to. The event-loop wake-ups of Qt's
// own drawing threads, which come and go by themselves, are left out.
std::multiset<std::string> OpenTargets();

// The targets in after that were not in before, or "nothing".
std::string NewTargets(const std::multiset<std::string>& before,
                       const std::multiset<std::string>& after);

}  // namespace rq::test
