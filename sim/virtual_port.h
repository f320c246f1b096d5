#pragma once

#include <string>

namespace rq::sim {

// The printer's end of a pseudo serial port: a pseudo-terminal pair in raw
// mode. The tool opens the terminal side by name and writes; the printer
// reads the master. Failures throw std::runtime_error with the reason.
class VirtualPort {
public:
    VirtualPort();
    ~VirtualPort();
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;

    // The name to type into the tool's port field.
    const std::string& DeviceName() const noexcept { return deviceName_; }
    // The master, non-blocking: what the tool writes arrives here.
    int Master() const noexcept { return master_; }

private:
    int master_ = -1;
    int terminal_ = -1;
    std::string deviceName_;
};

// A symbolic link to the device, made at once (an existing path is never
// replaced) and removed at the end, unless by then it leads elsewhere.
class DeviceLink {
public:
    DeviceLink(std::string path, std::string target);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
    std::string target_;
};

}  // namespace rq::sim
