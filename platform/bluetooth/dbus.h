#pragma once
// What the BlueZ calls share: GDBus objects held by unique_ptr, the system
// bus (or the bus DBUS_SYSTEM_BUS_ADDRESS names) and calls of org.bluez with
// the error as a sentence.

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/transport/transport.h"

namespace bluetooth::dbus {

struct Unref {
    void operator()(GDBusConnection* c) const { g_object_unref(c); }
    void operator()(GDBusMessage* m) const { g_object_unref(m); }
    void operator()(GVariant* v) const { g_variant_unref(v); }
    void operator()(GError* e) const { g_error_free(e); }
};
using Connection = std::unique_ptr<GDBusConnection, Unref>;
using Message = std::unique_ptr<GDBusMessage, Unref>;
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

// Calls of org.bluez whose answer is awaited on a session's clock, in slices
// that see its cancel and its idle work, up to a deadline: a service that
// stops answering costs the caller that long and no more.
class Calls {
public:
    // On a connection of its own; Ready() is false (with a sentence in
    // `error`) when the bus cannot be reached.
    explicit Calls(std::string* error);
    ~Calls();
    Calls(const Calls&) = delete;
    Calls& operator=(const Calls&) = delete;
    bool Ready() const { return static_cast<bool>(bus_); }

    enum class Status { Answered, Refused, TimedOut, Cancelled };
    struct Reply {
        Status status = Status::Refused;
        Variant value;          // Answered: the reply's arguments
        std::string errorName;  // Refused: the D-Bus error's name ("org.bluez.Error.NotReady")
        std::string error;      // Refused: its message
    };
    // `args` is taken (floating references are sunk).
    Reply Call(const char* path, const char* interface, const char* method, GVariant* args,
               const GVariantType* reply, transport::WaitContext& waits, std::chrono::milliseconds wait);
    // Sends without waiting for an answer (a stop after a cancel).
    void Send(const char* path, const char* interface, const char* method, GVariant* args);

    struct Pending;  // the answers the bus thread hands over

private:
    Connection bus_;
    guint filter_ = 0;
    std::shared_ptr<Pending> pending_;
};

// Returns once every call of this process sent through Calls has its answer
// or has been given up: a manual clock's settle, so that an answer the
// service is about to give is never taken for a time-out.
void AwaitAnswers();

}  // namespace bluetooth::dbus
