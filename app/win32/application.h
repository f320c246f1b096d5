#pragma once

#include <string>
#include <string_view>

#include <windows.h>

#include "error_display.h"

// The application layer between the system and the window: start-up, the
// message loop, the title, and the error box that shows any error leaving a
// click handler.
namespace rq {

class TForm1;

// The application title for a program file, by the rule of
// application_title.h, with a backslash or "/" ending a folder.
std::wstring ApplicationTitleFor(std::wstring_view programFile);

// The title of this program, from its file's name.
std::wstring ApplicationTitle();

// The error box: stop icon, one OK button, the application title as caption,
// the message (text in the system's narrow code page) by the rule above and,
// after a blank line, the detail (UTF-8 lines) when there is one, its long
// words broken so that the box fits the screen (box_text.h). It is owned
// by the active window, which it disables while open (with none, every
// window of the thread); afterwards the control that had the focus gets it
// back.
void ShowException(const std::string& message);
void ShowException(const std::string& message, const std::string& detail);

// The application's own window: with no size, it is never seen itself, but
// its task bar button and its entry in Alt+Tab show the application title
// (the form's caption bar shows the form's caption). It owns the main form,
// which minimises with it, and hands its activation on to the form.
class ApplicationWindow {
public:
    explicit ApplicationWindow(HINSTANCE instance);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND Handle() const noexcept { return window_; }

    // Shows the main form (made with this window as its owner) as the
    // starting process asks: ShowWindow's command, minimised included.
    void ShowMainForm(TForm1& form, int showCommand);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HWND mainForm_ = nullptr;
    bool formAwayWithMe_ = false;  // hidden while this window is minimised
};

// One message of the loop: the form's keys go to the form, everything else
// is translated and dispatched.
void DispatchLoopMessage(TForm1& form, const MSG& message);

// The message loop, until the form is closed; the exit status it ends with.
int RunMessageLoop(TForm1& form);

// The whole program: makes the application window and the form from the
// resources of instance, shows them as the starting process asks and runs
// until the form is closed.
int RunApplication(HINSTANCE instance, int showCommand);

}  // namespace rq
