#include "device_names.h"

namespace rq::os {

namespace {

bool HasPrefix(const char* name, const char* upperCase) noexcept
{
    for (int i = 0; i < 3; ++i) {
        if ((name[i] & ~0x20) != upperCase[i])
            return false;
    }
    return true;
}

bool IsSeparator(char character) noexcept { return character == '\\' || character == '/'; }

}  // namespace

PortDeviceName ParsePortDeviceName(const char* name) noexcept
{
    PortDeviceName device;
    const PortDeviceName::Kind kind = HasPrefix(name, "COM")   ? PortDeviceName::Serial
                                      : HasPrefix(name, "LPT") ? PortDeviceName::Parallel
                                                               : PortDeviceName::None;
    const char* digits = name + 3;
    if (kind == PortDeviceName::None || *digits == '\0' || *digits == ':')
        return device;
    constexpr unsigned long ceiling = 1000000;
    unsigned long number = 0;
    const char* digit = digits;
    for (; *digit && *digit != ':'; ++digit) {
        if (*digit < '0' || *digit > '9')
            return device;
        number = number < ceiling ? number * 10 + static_cast<unsigned long>(*digit - '0') : ceiling;
    }
    if ((*digit == ':' && digit[1] != '\0') || (digits[0] == '0' && digit - digits > 1))
        return device;  // more after the colon, or a leading zero
    device.kind = kind;
    device.number = number;
    device.colon = *digit == ':';
    return device;
}

bool NamesDeviceNamespace(const char* name) noexcept
{
    return IsSeparator(name[0]) && IsSeparator(name[1]) && name[2] == '.' && IsSeparator(name[3]) && name[4] != '\0';
}

}  // namespace rq::os
