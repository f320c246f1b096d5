#pragma once

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <QCoreApplication>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>

#include "qt/form1.h"
#include "window_driver.h"

class QListWidget;

namespace rq::test {

// Drives the Qt window as the user does: mouse clicks on controls, keys
// where the keyboard focus is, through the window system's way in (the
// platform's window), so that the application routes them as it routes the
// user's. Needs the application to exist.
class QtWindow : public WindowDriver {
public:
    void Start(PortLookup lookup) override;
    void Close() override { form.reset(); }
    bool Active() const override { return form && form->isActiveWindow(); }
    bool Visible() const override { return form && form->isVisible(); }

    void SetField(const std::string& text) override;
    void SetFieldUtf16(const std::u16string& text) override;
    std::u16string FieldUtf16() const override;
    std::string FieldSelection() const override;
    void SelectInField(int start, int end) override;

    void Click(const std::string& name) override;
    void ClickField(int x) override;
    void Focus(const std::string& name) override;
    std::string FocusName() const override;

    void Press(Key key) override;
    // As X11 delivers a key held down: a press, then each repeat as a
    // release and a press marked as repeats, then the release.
    void Hold(Key key, int repeats) override;
    void Type(const std::string& text) override;
    void DeliverWaiting() override { QCoreApplication::processEvents(); }

    std::unique_ptr<BoxWatch> WatchForBox() override;
    bool BoxOpen() const override;
    std::string Title() const override;
    std::string TitleFor(const std::string& programFile) const override;

    bool PortListOpen() const override { return PortList() != nullptr; }
    std::vector<std::string> PortListLines() const override;
    std::string PortListCurrent() const override;
    ScreenRect PortListPlace() const override;
    ScreenRect FieldPlace() const override;
    ScreenRect ScreenRoom() const override;
    bool PortListShowsWholeLines() const override;
    void PointAtPortLine(int row) override;
    void ClickPortLine(int row) override;
    void ClickForm() override;
    void MoveForm(int right) override;
    bool MenuHasTheKeys() const override;
    std::string ToolTip() const override;

    std::multiset<std::string> HeldOpen() const override;
    std::unique_ptr<Recorder> MakeRecorder() const override;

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

// The Qt window a case's driver drives.
QtWindow& QtWindowOf(WindowDriver& driver);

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

}  // namespace rq::test
