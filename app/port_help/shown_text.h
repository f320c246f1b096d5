#pragma once

#include <string>
#include <string_view>

// Text from outside the program (a process's name, a device's description,
// where a link points, a name as typed) as a line may show it: nothing in it
// can reorder the line, start another or pass for something else. Every
// line of the box's detail, the port list, the tooltips and rq4700-enviar
// shows such text through it. Texts are UTF-8.
namespace rq {

// The text with every control character shown as an escape, "\x1B" (and
// "\u0085" beyond ASCII), every bidirectional or other invisible format
// control as "\u202E", and each byte of no UTF-8 character as "\xFF".
// Printable characters, letters of right-to-left scripts among them, stay.
std::string ShownText(std::string_view text);

}  // namespace rq
