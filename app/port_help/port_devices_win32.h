#pragma once

#include <string>
#include <string_view>

// Where a port name leads on Windows, as the system itself reads it, for the
// list of ports present, the error box's detail and the field's tooltip.
// Nothing is opened. Names and texts are UTF-8.
namespace rq {

// UTF-8 as Windows' wide calls take it; bytes of no character become
// U+FFFD, which is enough for looking a name up.
std::wstring Utf16FromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The full path Windows makes of a name (GetFullPathNameW), "\\.\COM1" for a
// device name such as COM1 or LPT2:, wherever it stands; the name itself
// when Windows makes none.
std::wstring FullPathOf(std::wstring_view name);

// The device a name reaches, as Windows' DOS device table has it
// (QueryDosDeviceW): "\Device\Serial0" for COM1 or \\.\COM1, whatever the
// letter case; empty for a name of no device, or of one that is not there.
std::string DeviceReached(std::string_view name);

// Whether the channel hands name to the system as one of its devices
// (COM1, LPT2:, COM12 as \\.\COM12, any \\.\ name), rather than as a file.
bool NamesSystemDevice(std::string_view name);

}  // namespace rq
