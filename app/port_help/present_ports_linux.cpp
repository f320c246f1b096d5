// The ports present, as udev knows them: the devices of the tty, usbmisc
// (USB printers, /dev/usb/lp*) and printer (parallel ports, /dev/lp*)
// subsystems, read from udev's view of sysfs. Nothing is opened.

#include <algorithm>
#include <memory>
#include <string>

#include <libudev.h>

#include "port/port_address.h"
#include "port_help/port_access_linux.h"
#include "port_help/present_ports.h"

namespace rq {

namespace {

struct UdevRelease {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevRelease>;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string Trimmed(const char* value)
{
    std::string text = value ? value : "";
    const std::size_t first = text.find_first_not_of(" \t\n");
    const std::size_t last = text.find_last_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string Attribute(udev_device* device, const char* name)
{
    return device ? Trimmed(udev_device_get_sysattr_value(device, name)) : std::string();
}

// A device's own strings first; the names udev's hardware database gives
// its numbers where the device has none.
std::string UsbText(udev_device* device, udev_device* usb, const char* attribute, const char* property)
{
    std::string text = Attribute(usb, attribute);
    for (udev_device* holder : {device, usb}) {
        if (text.empty())
            text = Trimmed(udev_device_get_property_value(holder, property));
    }
    return text;
}

struct UsbNames {
    std::string product;
    std::string maker;
    std::string numbers;  // vendor:product, when it has no names at all
};

UsbNames UsbNamesOf(udev_device* device)
{
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    if (!usb)
        return {};
    UsbNames names{UsbText(device, usb, "product", "ID_MODEL_FROM_DATABASE"),
                   UsbText(device, usb, "manufacturer", "ID_VENDOR_FROM_DATABASE"), ""};
    if (names.product.empty() && names.maker.empty())
        names.numbers = Attribute(usb, "idVendor") + ":" + Attribute(usb, "idProduct");
    return names;
}

// "FT232R USB UART (FTDI)".
std::string AdapterDescription(const UsbNames& usb)
{
    if (usb.product.empty() || usb.maker.empty())
        return usb.product.empty() ? usb.maker : usb.product;
    return usb.product + " (" + usb.maker + ")";
}

// "Torvi RQ-4700": the maker once, even where the product names it too.
std::string PrinterNames(const UsbNames& usb)
{
    if (usb.maker.empty() || StartsWith(usb.product, usb.maker.c_str()))
        return usb.product;
    return usb.product.empty() ? usb.maker : usb.maker + " " + usb.product;
}

// What a terminal device is, or empty for one that is no port: a console,
// a virtual terminal, or a motherboard serial port whose UART the kernel did
// not find ("type" 0, PORT_UNKNOWN).
std::string SerialDescription(udev_device* device, const std::string& name)
{
    if (StartsWith(name, "rfcomm")) {
        const std::string address = Attribute(device, "address");
        const std::string channel = Attribute(device, "channel");
        std::string text = "porta serial Bluetooth";
        if (!address.empty())
            text += " (" + address + (channel.empty() ? "" : ", canal " + channel) + ")";
        return text;
    }
    udev_device* parent = udev_device_get_parent(device);
    if (!parent)
        return {};
    const char* type = udev_device_get_sysattr_value(device, "type");
    if (type && Trimmed(type) == "0")
        return {};
    const UsbNames usb = UsbNamesOf(device);
    if (!usb.numbers.empty())
        return "adaptador USB " + usb.numbers;
    if (const std::string adapter = AdapterDescription(usb); !adapter.empty())
        return adapter;
    if (StartsWith(name, "ttyS")) {
        const char* bus = udev_device_get_subsystem(parent);
        return bus && std::string(bus) == "pci" ? "porta serial PCI" : "porta serial da placa-mãe";
    }
    return "porta serial";
}

std::string DescriptionOf(udev_device* device, const std::string& subsystem, const std::string& name)
{
    if (subsystem == "tty")
        return SerialDescription(device, name);
    if (!StartsWith(name, "lp"))
        return {};  // other USB class devices: hiddev, ...
    if (subsystem == "printer")
        return "porta paralela";
    const UsbNames usb = UsbNamesOf(device);
    const std::string names = usb.numbers.empty() ? PrinterNames(usb) : usb.numbers;
    return names.empty() ? "impressora USB" : "impressora USB (" + names + ")";
}

// The consoles, virtual terminals and the like are most of the tty class and
// none is a port: they are passed over by their place in /sys before udev
// reads them (it takes a while for each). Bluetooth's ports live there too.
bool IsVirtualTerminal(const std::string& path)
{
    const std::string folder = "/devices/virtual/tty/";
    const std::size_t at = path.find(folder);
    return at != std::string::npos && path.compare(at + folder.size(), 6, "rfcomm") != 0;
}

// The name as the user would type it: COM1 for /dev/ttyS0 and LPT1 for
// /dev/lp0, by the rule the port channel opens them with.
std::string TypedName(const std::string& node)
{
    for (const char* kind : {"COM", "LPT"}) {
        for (char digit = '1'; digit <= '9'; ++digit) {
            const std::string name = kind + std::string(1, digit);
            if (ReadPortName(name).system == node)
                return name;
        }
    }
    return node;
}

bool AddDevicePorts(std::vector<PresentPort>& ports)
{
    const UdevPtr<udev> context(udev_new());
    if (!context)
        return false;
    const UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration)
        return false;
    for (const char* subsystem : {"tty", "usbmisc", "printer"})
        udev_enumerate_add_match_subsystem(enumeration.get(), subsystem);
    if (udev_enumerate_scan_devices(enumeration.get()) < 0)
        return false;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
    {
        const char* path = udev_list_entry_get_name(entry);
        if (IsVirtualTerminal(path))
            continue;
        const UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), path));
        if (!device)
            continue;
        const char* node = udev_device_get_devnode(device.get());
        const char* subsystem = udev_device_get_subsystem(device.get());
        const char* name = udev_device_get_sysname(device.get());
        if (!node || !subsystem || !name)
            continue;
        std::string description = DescriptionOf(device.get(), subsystem, name);
        if (description.empty())
            continue;
        const std::string typed = TypedName(node);
        if (typed != node)
            description = node + (", " + description);
        ports.push_back({typed, description, AccessOf(node)});
    }
    std::sort(ports.begin(), ports.end(),
              [](const PresentPort& a, const PresentPort& b) { return NameOrder(a.name, b.name); });
    return true;
}

}  // namespace

// The queues come even when the devices cannot be looked up.
bool LookUpPresentPorts(std::vector<PresentPort>& ports)
{
    ports.clear();
    const bool answered = AddDevicePorts(ports);
    AddPrintQueues(ports);
    return answered;
}

}  // namespace rq
