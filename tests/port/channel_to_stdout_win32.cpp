// A windowed program that sends ESC BEL to the empty name, its standard
// output, as the window would. Its exit status tells how it went: 0 when the
// bytes went out and the handle is still open after the close, the code of
// a failed open, 200 when a later step failed, 201 when the close released
// a handle the program had been given.

#include <windows.h>

#include "port/port_channel.h"

int main()
{
    rq::PortChannel channel;
    channel.Open("");
    if (!channel.IsOpen())
        return rq::PendingError();
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    channel.Close();
    if (rq::PendingError() != 0)
        return 200;
    DWORD flags = 0;
    return GetHandleInformation(GetStdHandle(STD_OUTPUT_HANDLE), &flags) ? 0 : 201;
}
