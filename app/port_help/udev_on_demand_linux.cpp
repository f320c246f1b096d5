// libudev, loaded the first time the port list asks it something rather
// than when a program starts: loaded at start it made rq4700-enviar's start-up
// an eighth slower, for a list that few of its runs need. Here are the
// functions the port help calls, each as libudev.h declares it, handing on
// to the library's own. They are hidden, so that no other library in the
// process (Qt's plugins may use libudev too) reaches them instead of the real
// ones. Without the library there is no context (udev_new gives null), and
// the list is empty, as when the system says nothing.

#include <type_traits>

#include <dlfcn.h>

#include <libudev.h>

namespace {

void* Library()
{
    static void* const library = dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
    return library;
}

// Calls the library's own function of the name, the one declared, with the
// arguments: the answer, or null (-1 for a count or status) without the
// library. The function is looked up once.
template <auto& declared, typename... Arguments>
auto Forward(const char* name, Arguments... arguments)
{
    using Function = std::remove_reference_t<decltype(declared)>;
    using Result = std::invoke_result_t<Function, Arguments...>;
    static Function* const real = Library() ? reinterpret_cast<Function*>(dlsym(Library(), name)) : nullptr;
    if (real)
        return real(arguments...);
    if constexpr (std::is_pointer_v<Result>)
        return Result{nullptr};
    else
        return Result{-1};
}

}  // namespace

#pragma GCC visibility push(hidden)

udev* udev_new() { return Forward<udev_new>("udev_new"); }

udev* udev_unref(udev* context) { return Forward<udev_unref>("udev_unref", context); }

udev_enumerate* udev_enumerate_new(udev* context) { return Forward<udev_enumerate_new>("udev_enumerate_new", context); }

udev_enumerate* udev_enumerate_unref(udev_enumerate* enumeration)
{
    return Forward<udev_enumerate_unref>("udev_enumerate_unref", enumeration);
}

int udev_enumerate_add_match_subsystem(udev_enumerate* enumeration, const char* subsystem)
{
    return Forward<udev_enumerate_add_match_subsystem>("udev_enumerate_add_match_subsystem", enumeration, subsystem);
}

int udev_enumerate_scan_devices(udev_enumerate* enumeration)
{
    return Forward<udev_enumerate_scan_devices>("udev_enumerate_scan_devices", enumeration);
}

udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate* enumeration)
{
    return Forward<udev_enumerate_get_list_entry>("udev_enumerate_get_list_entry", enumeration);
}

udev_list_entry* udev_list_entry_get_next(udev_list_entry* entry)
{
    return Forward<udev_list_entry_get_next>("udev_list_entry_get_next", entry);
}

const char* udev_list_entry_get_name(udev_list_entry* entry)
{
    return Forward<udev_list_entry_get_name>("udev_list_entry_get_name", entry);
}

udev_device* udev_device_new_from_syspath(udev* context, const char* path)
{
    return Forward<udev_device_new_from_syspath>("udev_device_new_from_syspath", context, path);
}

udev_device* udev_device_unref(udev_device* device) { return Forward<udev_device_unref>("udev_device_unref", device); }

udev_device* udev_device_get_parent(udev_device* device)
{
    return Forward<udev_device_get_parent>("udev_device_get_parent", device);
}

udev_device* udev_device_get_parent_with_subsystem_devtype(udev_device* device, const char* subsystem,
                                                          const char* type)
{
    return Forward<udev_device_get_parent_with_subsystem_devtype>("udev_device_get_parent_with_subsystem_devtype",
                                                                  device, subsystem, type);
}

const char* udev_device_get_devnode(udev_device* device)
{
    return Forward<udev_device_get_devnode>("udev_device_get_devnode", device);
}

const char* udev_device_get_subsystem(udev_device* device)
{
    return Forward<udev_device_get_subsystem>("udev_device_get_subsystem", device);
}

const char* udev_device_get_sysname(udev_device* device)
{
    return Forward<udev_device_get_sysname>("udev_device_get_sysname", device);
}

const char* udev_device_get_property_value(udev_device* device, const char* key)
{
    return Forward<udev_device_get_property_value>("udev_device_get_property_value", device, key);
}

const char* udev_device_get_sysattr_value(udev_device* device, const char* attribute)
{
    return Forward<udev_device_get_sysattr_value>("udev_device_get_sysattr_value", device, attribute);
}

#pragma GCC visibility pop
