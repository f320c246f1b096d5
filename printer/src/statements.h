#pragma once

#include <initializer_list>

#include "port/port_channel.h"

namespace rq {

// Bytes inside a statement, which goes on.
inline void WriteBytes(PortChannel& channel, std::initializer_list<unsigned char> bytes)
{
    for (unsigned char byte : bytes)
        channel.WriteByte(byte);
}

// One statement of bytes, ended by EndStatement, then checked.
inline void Statement(PortChannel& channel, std::initializer_list<unsigned char> bytes)
{
    WriteBytes(channel, bytes);
    channel.EndStatement();
    Check();
}

// One statement of bytes, ended by EndLine (CR LF), then checked.
inline void Line(PortChannel& channel, std::initializer_list<unsigned char> bytes)
{
    WriteBytes(channel, bytes);
    channel.EndLine();
    Check();
}

// Shared by the single commands and the end of the test receipt.
inline void DrawerPulse(PortChannel& channel) { Statement(channel, {0x1B, 0x70, 0x00, 0x96, 0xFF}); }
inline void PaperCut(PortChannel& channel) { Statement(channel, {0x1D, 0x56, 0x00}); }

}  // namespace rq
