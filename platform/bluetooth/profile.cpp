/*
 * Publishes an RFCOMM service record through BlueZ's profile manager and withdraws it again.
 * Register opens a private bus connection, describes the service as XML and, once BlueZ accepts
 * it, moves the connection into the returned object. That object's lifetime is the registration's:
 * its destructor unregisters the same object path over the same connection and then closes it.
 */
#include "platform/bluetooth/profile.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/bluetooth/dbus.h"

namespace bluetooth {

namespace {

constexpr const char* kProfileManager = "org.bluez.ProfileManager1";

// Makes free text fit for a quoted XML attribute: ampersands, angle brackets and quotes become
// entities. GLib allocates the result, so it is copied and then freed.
std::string Escaped(const std::string& text) {
    gchar* e = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
    std::string out(e);
    g_free(e);
    return out;
}

// `digits` is a minimum width padded with zeros: channel 3 with 2 digits gives "0x03". The buffer
// has room for five digits after the prefix.
std::string Hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%0*x", digits, value);
    return text;
}

// A path of its own for each registration of the process.
std::string NewObjectPath() {
    // The process id keeps processes apart and the atomic counter keeps threads apart: process 412
    // gets names ending in 412_0, then 412_1.
    static std::atomic<unsigned> next{0};
    return "/org/orbelle/bluetooth/service_" + std::to_string(::getpid()) + "_" + std::to_string(next++);
}

}  // namespace

std::string UuidText(uint16_t shortId) {
    // The text is 36 characters and a terminator; 0x1101 gives
    // "00001101-0000-1000-8000-00805f9b34fb".
    char text[40];
    std::snprintf(text, sizeof text, "0000%04x-0000-1000-8000-00805f9b34fb", static_cast<unsigned>(shortId));
    return text;
}

std::string ServiceRecordXml(const ServiceInfo& service, uint8_t channel) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
           "<record>"
           "<attribute id=\"0x0001\"><sequence><uuid value=\"" + Hex(service.serviceClass, 4) + "\" /></sequence></attribute>"
           "<attribute id=\"0x0004\"><sequence>"
           "<sequence><uuid value=\"0x0100\" /></sequence>"
           "<sequence><uuid value=\"0x0003\" /><uint8 value=\"" + Hex(channel, 2) + "\" /></sequence>"
           "</sequence></attribute>"
           "<attribute id=\"0x0005\"><sequence><uuid value=\"0x1002\" /></sequence></attribute>"
           "<attribute id=\"0x0100\"><text value=\"" + Escaped(service.name) + "\" /></attribute>"
           "<attribute id=\"0x0101\"><text value=\"" + Escaped(service.description) + "\" /></attribute>"
           "</record>";
}

std::unique_ptr<ServiceRegistration> ServiceRegistration::Register(const ServiceInfo& service, uint8_t channel,
                                                                   std::string* error) {
    // BlueZ drops the profile when this connection ends, also when the
    // process does without unregistering.
    dbus::Connection bus = dbus::PrivateSystemBus(error);
    // PrivateSystemBus has already put its sentence in `error`.
    if (!bus)
        return nullptr;
    const std::string path = NewObjectPath();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "Name", g_variant_new_string(service.name.c_str()));
    g_variant_builder_add(&options, "{sv}", "Role", g_variant_new_string("server"));
    // g_variant_new_string copies the text, so the temporary XML string may end with this
    // statement.
    g_variant_builder_add(&options, "{sv}", "ServiceRecord",
                          g_variant_new_string(ServiceRecordXml(service, channel).c_str()));
    // BlueZ opens listeners of its own for a profile; on channels of its
    // choosing they cannot take the one this record names.
    g_variant_builder_add(&options, "{sv}", "Channel", g_variant_new_uint16(0));
    g_variant_builder_add(&options, "{sv}", "PSM", g_variant_new_uint16(0));
    g_variant_builder_add(&options, "{sv}", "AutoConnect", g_variant_new_boolean(FALSE));
    std::string refused;
    // The D-Bus message goes to `refused` first so that it can be wrapped in a full sentence. On
    // failure `bus` still owns the connection and releases it.
    if (!dbus::Call(bus.get(), "/org/bluez", kProfileManager, "RegisterProfile",
                    g_variant_new("(osa{sv})", path.c_str(), UuidText(service.serviceClass).c_str(), &options),
                    nullptr, &refused)) {
        *error = "The Bluetooth service did not register the service record (" + refused + ").";
        return nullptr;
    }
    // From here the object owns the connection as a raw pointer, and its destructor must release
    // it. The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<ServiceRegistration>(new ServiceRegistration(bus.release(), path));
}

ServiceRegistration::~ServiceRegistration() {
    std::string ignored;  // a bus that went away took the registration with it
    // Must come before the close, since it travels over this connection.
    dbus::Call(bus_, "/org/bluez", kProfileManager, "UnregisterProfile", g_variant_new("(o)", path_.c_str()),
               nullptr, &ignored);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

}  // namespace bluetooth
