#include "window_driver.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "port/utf16.h"
#include "targets.h"
#include "tool_commands.h"

namespace rq::test {

std::string KeyName(Key key)
{
    switch (key) {
    case Key::Tab: return "Tab";
    case Key::ShiftTab: return "Shift+Tab";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::AltDown: return "Alt+Down";
    case Key::AltUp: return "Alt+Up";
    case Key::PageUp: return "Page Up";
    case Key::PageDown: return "Page Down";
    case Key::Space: return "Space";
    case Key::Enter: return "Enter";
    case Key::KeypadEnter: return "keypad Enter";
    case Key::Escape: return "Escape";
    case Key::Backspace: return "Backspace";
    }
    return "a key with no name";
}

std::string WindowDriver::Field() const { return Utf8FromUtf16(FieldUtf16()); }

std::string WindowDriver::ErrorRound(const std::string& field, const std::string& feedPath)
{
    SetField(field);
    Focus("Button1");
    for (int i = 0; i < 3; ++i)
        Press(Key::Tab);
    const std::string cut = ToolCommandNamed("Cut").button;
    if (FocusName() != cut)
        return "focus not on " + cut + " before the click";
    const std::multiset<std::string> before = HeldOpen();
    std::string box;
    {
        const std::unique_ptr<BoxWatch> watch = WatchForBox();
        Press(Key::Space);
        box = watch->Seen();
    }
    const std::string focus = FocusName() + (Active() ? "" : " (window not active)");
    const std::string leftOpen = NewlyHeld(before, HeldOpen());

    SetField(feedPath);
    Click(ToolCommandNamed("Feed").button);
    const std::string feed = Exists(feedPath) ? Hex(ReadFile(feedPath)) : "nothing";
    std::remove(feedPath.c_str());
    return box + " / focus " + focus + " / feed " + feed + " / left open " + leftOpen;
}

std::string NewlyHeld(const std::multiset<std::string>& before, const std::multiset<std::string>& after)
{
    std::multiset<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(added, added.end()));
    std::string list;
    for (const std::string& target : added)
        list += (list.empty() ? "" : ", ") + target;
    return list.empty() ? "nothing" : list;
}

}  // namespace rq::test
