#include "platform/bluetooth/discovery.h"

#include "platform/bluetooth/dbus.h"
#include "platform/os/clock.h"

namespace bluetooth {

namespace {

constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";

using dbus::Call;
using dbus::Connection;
using dbus::SystemBus;
using dbus::Variant;

// A text or object-path property; empty when missing.
std::string StringProperty(GVariant* properties, const char* name) {
    const char* value = nullptr;
    if (g_variant_lookup(properties, name, "&s", &value) || g_variant_lookup(properties, name, "&o", &value))
        return value ? value : "";
    return "";
}

bool BoolProperty(GVariant* properties, const char* name) {
    gboolean value = FALSE;
    return g_variant_lookup(properties, name, "b", &value) && value;
}

std::vector<std::string> StringsProperty(GVariant* properties, const char* name) {
    std::vector<std::string> out;
    Variant list(g_variant_lookup_value(properties, name, G_VARIANT_TYPE("as")));
    if (!list)
        return out;
    GVariantIter it;
    g_variant_iter_init(&it, list.get());
    const char* s = nullptr;
    while (g_variant_iter_next(&it, "&s", &s))
        out.emplace_back(s);
    return out;
}

struct Objects {
    std::vector<Adapter> adapters;
    struct Known {
        std::string adapter, path;
        Device device;
    };
    std::vector<Known> devices;
};

bool ReadObjects(GDBusConnection* bus, Objects* objects, std::string* error) {
    Variant reply = Call(bus, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
                         G_VARIANT_TYPE("(a{oa{sa{sv}}})"), error);
    if (!reply)
        return false;
    Variant all(g_variant_get_child_value(reply.get(), 0));
    GVariantIter objectsIt;
    g_variant_iter_init(&objectsIt, all.get());
    const char* path = nullptr;
    GVariant* interfaces = nullptr;
    while (g_variant_iter_next(&objectsIt, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        Variant holdInterfaces(interfaces);
        if (Variant props{g_variant_lookup_value(interfaces, kAdapterInterface, G_VARIANT_TYPE("a{sv}"))}) {
            Adapter a;
            a.path = path;
            a.name = StringProperty(props.get(), "Alias");
            if (a.name.empty())
                a.name = StringProperty(props.get(), "Name");
            if (auto address = Address::Parse(StringProperty(props.get(), "Address")))
                a.address = *address;
            objects->adapters.push_back(std::move(a));
        }
        if (Variant props{g_variant_lookup_value(interfaces, kDeviceInterface, G_VARIANT_TYPE("a{sv}"))}) {
            auto address = Address::Parse(StringProperty(props.get(), "Address"));
            if (!address)
                continue;  // BlueZ always gives one; a device without it cannot be reached
            Device d;
            d.address = *address;
            d.name = StringProperty(props.get(), "Name");
            if (d.name.empty())
                d.name = StringProperty(props.get(), "Alias");
            d.uuids = StringsProperty(props.get(), "UUIDs");
            d.paired = BoolProperty(props.get(), "Paired");
            objects->devices.push_back({StringProperty(props.get(), "Adapter"), path, std::move(d)});
        }
    }
    return true;
}

}  // namespace

DiscoveryResult DiscoverDevices(const DiscoveryOptions& options) {
    DiscoveryResult result;
    Connection bus = SystemBus(&result.error);
    if (!bus) {
        result.outcome = DiscoveryResult::Outcome::NoBus;
        return result;
    }
    Objects before;
    if (!ReadObjects(bus.get(), &before, &result.error)) {
        result.outcome = DiscoveryResult::Outcome::NoBus;
        result.error = "The Bluetooth service does not answer (" + result.error + ").";
        return result;
    }
    if (before.adapters.empty()) {
        result.outcome = DiscoveryResult::Outcome::NoAdapter;
        result.error = "No Bluetooth adapter is present.";
        return result;
    }
    result.adapter = before.adapters.front();
    const char* adapterPath = result.adapter.path.c_str();

    if (options.inquiry.count() > 0) {
        std::string ignored;
        // Only classic devices speak RFCOMM; an adapter that knows no filter still inquires.
        GVariantBuilder filter;
        g_variant_builder_init(&filter, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("bredr"));
        Call(bus.get(), adapterPath, kAdapterInterface, "SetDiscoveryFilter", g_variant_new("(a{sv})", &filter),
             nullptr, &ignored);
        if (!Call(bus.get(), adapterPath, kAdapterInterface, "StartDiscovery", nullptr, nullptr, &result.error)) {
            result.error = "The Bluetooth inquiry could not start (" + result.error + ").";
            return result;
        }
        os::CurrentClock().SleepFor(options.inquiry);
        Call(bus.get(), adapterPath, kAdapterInterface, "StopDiscovery", nullptr, nullptr, &ignored);
    }

    Objects after;
    if (!ReadObjects(bus.get(), &after, &result.error)) {
        result.error = "The Bluetooth device list could not be read (" + result.error + ").";
        return result;
    }
    for (auto& known : after.devices)
        if (known.adapter == result.adapter.path)
            result.devices.push_back(std::move(known.device));
    result.outcome = DiscoveryResult::Outcome::Listed;
    return result;
}

bool RemoveDevice(const Address& address, std::string* error) {
    Connection bus = SystemBus(error);
    if (!bus)
        return false;
    Objects objects;
    if (!ReadObjects(bus.get(), &objects, error))
        return false;
    for (const auto& known : objects.devices) {
        if (known.device.address == address)
            return static_cast<bool>(Call(bus.get(), known.adapter.c_str(), kAdapterInterface, "RemoveDevice",
                                          g_variant_new("(o)", known.path.c_str()), nullptr, error));
    }
    *error = "The device " + address.Text() + " is not known to the Bluetooth service.";
    return false;
}

}  // namespace bluetooth
