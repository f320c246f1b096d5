#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "port_help/present_ports.h"

namespace rq {

// The list of the ports present now, under the port field: a drop-down list
// that the form owns and that never takes the focus. Down or Alt+Down in the
// field looks the ports up and opens it; while it is open, Up, Down, Page Up
// and Page Down move in it, typing edits the field and keeps the lines that
// hold its text, Enter or a click puts exactly the chosen port's name in the
// field, Escape or Alt+Down (or Alt+Up) closes it, and so does the field's
// losing the focus (Tab moves on), the form's losing the activation, or a
// click elsewhere on the form. With the list closed the field is an ordinary
// edit: every other key keeps its meaning.
class PortSuggestions {
public:
    // The list for field, owned by form; hidden.
    PortSuggestions(HWND form, HWND field, PortLookup lookup);
    ~PortSuggestions();
    PortSuggestions(const PortSuggestions&) = delete;
    PortSuggestions& operator=(const PortSuggestions&) = delete;

    bool IsOpen() const;
    void Open();
    void Close();

    // A key in the field, before the message loop translates it: true when
    // it was the list's, and the loop then does nothing more with it. So is
    // Alt let go after a key pressed with it that the list took.
    bool TranslateKey(const MSG& message);
    // The field's text has changed (EN_CHANGE).
    void FieldChanged();

private:
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR self) noexcept;
    LRESULT ListMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool Key(WPARAM key, bool alt);
    int RowAt(LPARAM point) const;
    void Fill(bool filtered);
    void Place();
    void Move(int rows);
    void Choose(int row);

    HWND form_;
    HWND field_;
    HWND list_ = nullptr;
    PortLookup lookup_;
    std::vector<PresentPort> ports_;  // as looked up when the list opened
    std::vector<std::string> names_;  // of the lines shown; none for a line that says there is none
    bool altChordTaken_ = false;      // the list took a key pressed with the Alt now held
};

}  // namespace rq
