#pragma once

#include <string>

#include "port/port_address.h"

// Where a port name leads on Windows, as the system itself knows it, for the
// error box's detail and the field's tooltip. Nothing is opened. Texts are
// UTF-8.
namespace rq {

// The device an address reaches, as Windows' DOS device table has it
// (QueryDosDeviceW): "\Device\Serial0" for COM1, \\.\COM1 or COM1.txt where
// Windows reads it as COM1; empty for an address of no device, or of one
// that is not there.
std::string DeviceReached(const PortAddress& address);

}  // namespace rq
