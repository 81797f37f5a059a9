#include "platform/bluetooth/dbus.h"

namespace bluetooth::dbus {

namespace {
constexpr const char* kBluez = "org.bluez";
constexpr int kCallTimeoutMs = 25'000;
}  // namespace

std::string Take(GError* raw) {
    std::unique_ptr<GError, Unref> e(raw);
    return e ? e->message : "unknown D-Bus error";
}

Connection SystemBus(std::string* error) {
    GError* raw = nullptr;
    Connection bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw));
    if (!bus)
        *error = "The Bluetooth service cannot be reached (" + Take(raw) + ").";
    else
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return bus;
}

Connection PrivateSystemBus(std::string* error) {
    GError* raw = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw);
    Connection bus;
    if (address) {
        bus.reset(g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &raw));
        g_free(address);
    }
    if (!bus)
        *error = "The Bluetooth service cannot be reached (" + Take(raw) + ").";
    else
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return bus;
}

Variant Call(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* args,
             const GVariantType* reply, std::string* error) {
    GError* raw = nullptr;
    Variant result(g_dbus_connection_call_sync(bus, kBluez, path, interface, method, args, reply,
                                               G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
    if (!result)
        *error = Take(raw);
    return result;
}

}  // namespace bluetooth::dbus
