#include "port/port_name.h"

#include "os.h"

namespace rq {

std::string SystemPortName(std::string_view name)
{
    // A name with a zero byte is refused by the channel before any mapping.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::string(name);
    return os::SystemName(std::string(name).c_str());
}

}  // namespace rq
