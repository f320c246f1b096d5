#pragma once

#include <exception>
#include <string>

#include "port/in_out_error.h"

// How an error that leaves a click handler reaches the user, the same under
// every window system; each one's application layer supplies ShowException.
namespace rq {

// The error box's text: the message, with "." appended when the message is
// not empty and its last byte sorts after ".".
inline std::string ErrorBoxText(const std::string& message)
{
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

// The error box of the window system (qt/application.cpp,
// win32/application.cpp), with ErrorBoxText(message) as its text.
void ShowException(const std::string& message);

// The same box with detail, UTF-8 lines (port_diagnosis.h), beneath that
// first line; with an empty detail, the box above.
void ShowException(const std::string& message, const std::string& detail);

// Runs a handler where the window system hands a message over: an error
// leaving it ends here, in the error box, and never crosses the system's
// frames. Anything thrown that is not an exception ends the program here.
template <typename Handler>
void CallHandler(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const Exception& error) {
        ShowException(error.Message());
    } catch (const std::exception& error) {
        ShowException(error.what());
    }
}

// As above; the box of a port failure also holds what detail(error) says of
// it, asked after the failure from the facts the error carries (where the
// port name led, and why).
template <typename Handler, typename Detail>
void CallHandler(Handler&& handler, Detail&& detail) noexcept
{
    CallHandler([&] {
        try {
            handler();
        } catch (const EInOutError& error) {
            ShowException(error.Message(), detail(error));
        }
    });
}

}  // namespace rq
