#ifndef RQ_WIN32_RESOURCES_H
#define RQ_WIN32_RESOURCES_H

// The names and numbers that the resource scripts and the window's code
// share. The resource compiler reads this file too, so it holds nothing but
// #define lines.

// The form's stored description (form1.rc) and the program's icon (made
// from the XPM at build time), by name.
#define RQ_FORM1 FORM1
#define RQ_MAINICON MAINICON

// The kinds of control in the stored description.
#define RQ_LABEL 1
#define RQ_PUSH_BUTTON 2
#define RQ_EDIT 3

// A name above as the code's wide text: RQ_RESOURCE_NAME(RQ_FORM1) is L"FORM1".
#define RQ_RESOURCE_NAME(name) RQ_WIDE_NAME(name)
#define RQ_WIDE_NAME(name) L## #name

#endif
