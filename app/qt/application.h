#pragma once

#include <string>

#include <QString>

#include "error_display.h"

// The application layer between Qt and the window: start-up, the title, and
// the error box that shows any error leaving a click handler.
namespace rq {

// The application title for a program file, by the rule of
// application_title.h, with "/" ending a folder.
QString ApplicationTitleFor(const QString& programFile);

// The title of this program, from its file's name as it is now.
QString ApplicationTitle();

// The error box: critical icon, one OK button, the application title as
// caption, modal for the whole application. Afterwards the window and the
// control that had the focus get it back. A detail shows beneath the first
// line, as plain text, its long words broken so that the box fits the
// screen (box_text.h). It shows at the descriptor limit too: the descriptors
// SetUpApplication put aside are free while it is open.
void ShowException(const std::string& message);
void ShowException(const std::string& message, const std::string& detail);

// Standard input, output and error that whoever started the program left
// closed are held by descriptors of our own, so that no file opened later
// takes their numbers. Input and error lead to /dev/null; output to the root
// folder, which takes no writes: an empty port name still finds no standard
// output to write to (I/O error 105), as in a program started without one.
void KeepStandardDescriptors();

// What the application needs before its window is made: a sans-serif
// stand-in for the form's "MS Sans Serif", and the descriptors the error box
// needs put aside.
void SetUpApplication();

// The whole program: answers --help and --version, checks that the display
// answers, makes the application and its window, runs until the window is
// closed; the exit status.
int RunApplication(int argc, char* argv[]);

}  // namespace rq
