#pragma once

namespace rq::os {

// A name Windows reserves for one of its ports: "COM" or "LPT" in any
// letter case, then a number written without leading zero, and nothing else
// (no spaces, no extension). Each system's file decides which numbers it has
// to treat specially.
struct PortDeviceName {
    enum Kind { None, Serial, Parallel };
    Kind kind = None;
    unsigned long number = 0;  // held at a ceiling for absurdly long numbers
};

PortDeviceName ParsePortDeviceName(const char* name) noexcept;

}  // namespace rq::os
