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
// Needs the toolkit's application, where it has one.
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
// The detail is as the user reads it: the marks where the box breaks a long
// word (box_text.h) are left out.
class BoxWatch {
public:
    virtual ~BoxWatch() = default;
    virtual std::string Seen() const = 0;
    // Where the box was on the screen, its frame included, while it was open,
    // and whether its text showed whole there, no line cut off at its edge.
    virtual ScreenRect Place() const = 0;
    virtual bool TextShownWhole() const = 0;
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

// One window at a time, driven through its toolkit: the declarations are
// here, the definitions in each toolkit's file (qt/qt_window.cpp,
// win32/win32_window.cpp, with the portable ones in window_driver.cpp).
class WindowDriver {
public:
    WindowDriver();
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // A fresh window, shown and made active as the program starts it, with
    // lookup for the ports present; Close destroys it.
    void Start(PortLookup lookup);
    void Close();
    bool Active() const;
    bool Visible() const;

    // The port field's text, set as the program sets it (not typed).
    void SetField(const std::string& text);
    void SetFieldUtf16(const std::u16string& text);
    std::u16string FieldUtf16() const;
    std::string Field() const;
    // The field's selection, "start-end" in UTF-16 units; "2-2" is the
    // cursor alone.
    std::string FieldSelection() const;
    void SelectInField(int start, int end);

    // A button clicked with the mouse; the field clicked x pixels in from
    // its left edge, half-way down.
    void Click(const std::string& name);
    void ClickField(int x);
    // The focus given to a control as the program gives it, and the name of
    // the control that has it ("(none)", or "Form1" for the form itself).
    void Focus(const std::string& name);
    std::string FocusName() const;

    // Keys where the focus is: pressed and let go; held down while the
    // system repeats it; each character of text typed.
    void Press(Key key);
    void Hold(Key key, int repeats);
    void Type(const std::string& text);
    // Lets the window take what waits for it (posted messages, events).
    void DeliverWaiting();

    std::unique_ptr<BoxWatch> WatchForBox();
    bool BoxOpen() const;
    // The error box's caption: the application title, and what the title
    // rule makes of a program file's name.
    std::string Title() const;
    std::string TitleFor(const std::string& programFile) const;

    // The port field's list: whether it is open, its lines, the current
    // one ("(none)"), where it is and where the field is on the screen, the
    // screen's room for it, and whether it is wide enough for every line.
    bool PortListOpen() const;
    std::vector<std::string> PortListLines() const;
    std::string PortListCurrent() const;
    ScreenRect PortListPlace() const;
    ScreenRect FieldPlace() const;
    ScreenRect ScreenRoom() const;
    bool PortListShowsWholeLines() const;
    // The mouse resting on a line of the list, or clicking it; clicking the
    // form away from its controls; the form moved right by some pixels.
    void PointAtPortLine(int row);
    void ClickPortLine(int row);
    void ClickForm();
    void MoveForm(int right);
    // Whether a menu takes the keys now, instead of the window.
    bool MenuHasTheKeys() const;
    // The field's tooltip, its lines parted by "\n".
    std::string ToolTip() const;

    // What the process holds open (its descriptors' targets, or where the
    // system names none, a line for each handle), and a target that keeps
    // every byte.
    std::multiset<std::string> HeldOpen() const;
    std::unique_ptr<Recorder> MakeRecorder() const;

    // A failing click, made from the keyboard on Guilhotina with field as
    // the port, and what followed: "box / focus F / feed HEX / left open
    // WHAT", with the error box as BoxWatch tells it, where the focus went
    // back, what Feed then sent to feedPath, and what the click left open.
    std::string ErrorRound(const std::string& field, const std::string& feedPath);

    // The toolkit's own side of the window (its form, its controls), for
    // the cases that are the toolkit's alone: qt/qt_window.h,
    // win32/win32_window.h.
    struct Toolkit;
    Toolkit& Native() const { return *toolkit_; }

private:
    std::unique_ptr<Toolkit> toolkit_;
};

// What is in after that was not in before: "nothing", or the list.
std::string NewlyHeld(const std::multiset<std::string>& before, const std::multiset<std::string>& after);

}  // namespace rq::test
