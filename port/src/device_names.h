#pragma once

namespace rq::os {

// A name Windows reserves for one of its ports: "COM" or "LPT" in any
// letter case, then a number written without leading zero, and nothing else
// (no spaces, no extension) but, as Windows allows, one colon at the end.
// Only ASCII digits count: a name is UTF-8, and a full-width digit is a
// character of the name like any other. (Windows itself reads the
// superscripts 1, 2 and 3 as digits of its port names; such a name goes to
// it as typed.) Each system's file decides which numbers it has to treat
// specially.
struct PortDeviceName {
    enum Kind { None, Serial, Parallel };
    Kind kind = None;
    unsigned long number = 0;  // held at a ceiling for absurdly long numbers
    bool colon = false;        // written with the colon: "COM1:"
};

PortDeviceName ParsePortDeviceName(const char* name) noexcept;

// A name in Windows' namespace of devices: "\\.\" and more after it, either
// slash in each place ("//./COM1" too), as Windows reads it.
bool NamesDeviceNamespace(const char* name) noexcept;

}  // namespace rq::os
