#pragma once
// What the BlueZ calls share: GDBus objects held by unique_ptr, the system
// bus (or the bus DBUS_SYSTEM_BUS_ADDRESS names) and synchronous calls of
// org.bluez with the error as a sentence.

#include <gio/gio.h>

#include <memory>
#include <string>

namespace bluetooth::dbus {

struct Unref {
    void operator()(GDBusConnection* c) const { g_object_unref(c); }
    void operator()(GVariant* v) const { g_variant_unref(v); }
    void operator()(GError* e) const { g_error_free(e); }
};
using Connection = std::unique_ptr<GDBusConnection, Unref>;
using Variant = std::unique_ptr<GVariant, Unref>;

// The error's message (freed), or a general text for none.
std::string Take(GError* raw);

// The system bus, or nullptr with a sentence in `error`. A restarted bus
// does not end the program.
Connection SystemBus(std::string* error);

// A connection of its own to the system bus, for state that BlueZ keeps
// for as long as the connection lives; nullptr with a sentence in `error`.
Connection PrivateSystemBus(std::string* error);

// Calls a method of org.bluez; the reply, or nullptr with the D-Bus error's
// message in `error`.
Variant Call(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* args,
             const GVariantType* reply, std::string* error);

}  // namespace bluetooth::dbus
