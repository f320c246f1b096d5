#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "port_help/present_ports.h"

// What the window cases ask of a window, whatever its toolkit: one
// implementation drives the Qt window (tests/app/qt), one the native Win32
// window (tests/app/win32), and the cases of this folder run against both.
// Controls go by their designer names ("Button1", "Edit1"); texts are UTF-8.
namespace rq::test {

// The keys a case presses, each pressed and let go as the user does.
enum class Key {
    Tab,
    ShiftTab,
    Left,
    Right,
    Up,
    Down,
    AltDown,
    AltUp,
    PageUp,
    PageDown,
    Space,
    Enter,        // the main keyboard's
    KeypadEnter,
    Escape,
    Backspace,
};

// For a case's trace: "Tab", "Alt+Down", ...
std::string KeyName(Key key);

// A place on the screen, in pixels; right and bottom lie just outside it.
struct ScreenRect {
    int left, top, right, bottom;
};

// Reads the error box that the next action opens: while it is open, from
// the box itself, then closes it with its button. What was seen:
// "text|caption|icon|buttons|owner", then "|detail" when the box has lines
// beneath the first, or "no box". The icon is "error" for the error icon;
// the owner "modal" when the box holds the window's input until it is closed.
class BoxWatch {
public:
    virtual ~BoxWatch() = default;
    virtual std::string Seen() const = 0;
};

// A target of the system's that keeps every byte reaching it, however many
// times it is opened and closed: a pseudo-terminal, the process's standard
// output led into a pipe.
class Recorder {
public:
    virtual ~Recorder() = default;
    // What to put in the field to reach it.
    virtual std::string FieldName() const = 0;
    // What reached it since the last Take; the actions have ended.
    virtual std::string Take() = 0;
};

class WindowDriver {
public:
    virtual ~WindowDriver() = default;

    // A fresh window, shown and made active as the program starts it, with
    // lookup for the ports present; Close destroys it.
    virtual void Start(PortLookup lookup) = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
    virtual bool Visible() const = 0;

    // The port field's text, set as the program sets it (not typed).
    virtual void SetField(const std::string& text) = 0;
    virtual void SetFieldUtf16(const std::u16string& text) = 0;
    virtual std::u16string FieldUtf16() const = 0;
    std::string Field() const;
    // The field's selection, "start-end" in UTF-16 units; "2-2" is the
    // cursor alone.
    virtual std::string FieldSelection() const = 0;
    virtual void SelectInField(int start, int end) = 0;

    // A button clicked with the mouse; the field clicked x pixels in from
    // its left edge, half-way down.
    virtual void Click(const std::string& name) = 0;
    virtual void ClickField(int x) = 0;
    // The focus given to a control as the program gives it, and the name of
    // the control that has it ("(none)", or "Form1" for the form itself).
    virtual void Focus(const std::string& name) = 0;
    virtual std::string FocusName() const = 0;

    // Keys where the focus is: pressed and let go; held down while the
    // system repeats it; each character of text typed.
    virtual void Press(Key key) = 0;
    virtual void Hold(Key key, int repeats) = 0;
    virtual void Type(const std::string& text) = 0;
    // Lets the window take what waits for it (posted messages, events).
    virtual void DeliverWaiting() = 0;

    virtual std::unique_ptr<BoxWatch> WatchForBox() = 0;
    virtual bool BoxOpen() const = 0;
    // The error box's caption: the application title, and what the title
    // rule makes of a program file's name.
    virtual std::string Title() const = 0;
    virtual std::string TitleFor(const std::string& programFile) const = 0;

    // The port field's list: whether it is open, its lines, the current
    // one ("(none)"), where it is and where the field is on the screen, the
    // screen's room for it, and whether it is wide enough for every line.
    virtual bool PortListOpen() const = 0;
    virtual std::vector<std::string> PortListLines() const = 0;
    virtual std::string PortListCurrent() const = 0;
    virtual ScreenRect PortListPlace() const = 0;
    virtual ScreenRect FieldPlace() const = 0;
    virtual ScreenRect ScreenRoom() const = 0;
    virtual bool PortListShowsWholeLines() const = 0;
    // The mouse resting on a line of the list, or clicking it; clicking the
    // form away from its controls; the form moved right by some pixels.
    virtual void PointAtPortLine(int row) = 0;
    virtual void ClickPortLine(int row) = 0;
    virtual void ClickForm() = 0;
    virtual void MoveForm(int right) = 0;
    // Whether a menu takes the keys now, instead of the window.
    virtual bool MenuHasTheKeys() const = 0;
    // The field's tooltip, its lines parted by "\n".
    virtual std::string ToolTip() const = 0;

    // What the process holds open (its descriptors' targets, or where the
    // system names none, a line for each handle), and a target that keeps
    // every byte.
    virtual std::multiset<std::string> HeldOpen() const = 0;
    virtual std::unique_ptr<Recorder> MakeRecorder() const = 0;

    // A failing click, made from the keyboard on Guilhotina with field as
    // the port, and what followed: "box / focus F / feed HEX / left open
    // WHAT", with the error box as BoxWatch tells it, where the focus went
    // back, what Feed then sent to feedPath, and what the click left open.
    std::string ErrorRound(const std::string& field, const std::string& feedPath);
};

// The window of this test program's toolkit.
std::unique_ptr<WindowDriver> MakeWindowDriver();

// What is in after that was not in before: "nothing", or the list.
std::string NewlyHeld(const std::multiset<std::string>& before, const std::multiset<std::string>& after);

}  // namespace rq::test
