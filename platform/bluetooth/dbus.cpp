/*
 * Talks to BlueZ over D-Bus in two ways. The free function Call blocks on a given connection until
 * the reply or the timeout. A Calls object has a private connection whose filter, on the bus
 * thread, moves each awaited reply from waiting to answers, while the calling thread waits in
 * short slices and can be cancelled. One mutex guards these sets and the count of outstanding
 * calls, and one condition variable announces changes to both.
 */
#include "platform/bluetooth/dbus.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace bluetooth::dbus {

namespace {
constexpr const char* kBluez = "org.bluez";
constexpr int kCallTimeoutMs = 25'000;
// Keeps each wait short, so that a cancel is noticed long before the call's own deadline.
constexpr std::chrono::milliseconds kSlice{100};

// The answers of every Calls of the process: few, so one lock serves them.
std::mutex gMutex;
std::condition_variable gChanged;
// Equals the number of serials in all waiting sets together. It changes only under gMutex, along
// with the insert or erase it counts.
size_t gOutstanding = 0;
}  // namespace

// A serial is in waiting until its reply comes or the caller gives up. A reply that came moves it
// to answers, where it stays until its caller collects it.
struct Calls::Pending {
    std::set<guint32> waiting;
    std::map<guint32, Message> answers;
};

namespace {

// Runs on the bus's own thread for every message that arrives.
GDBusMessage* TakeAnswers(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    // Filters also see outgoing messages. Returning the message unchanged lets GDBus handle it as
    // usual; this filter only looks on.
    if (!incoming)
        return message;
    const GDBusMessageType type = g_dbus_message_get_message_type(message);
    if (type != G_DBUS_MESSAGE_TYPE_METHOD_RETURN && type != G_DBUS_MESSAGE_TYPE_ERROR)
        return message;
    auto& pending = **static_cast<std::shared_ptr<Calls::Pending>*>(data);
    const guint32 serial = g_dbus_message_get_reply_serial(message);
    {
        std::lock_guard lock(gMutex);
        // Nobody waits for this serial, for instance because its call was given up. Dropping the
        // reply here keeps answers from collecting entries that no caller would remove.
        if (pending.waiting.erase(serial) == 0)
            return message;
        // Takes a reference of its own, because the one passed in goes back to GDBus with the
        // return value.
        pending.answers[serial] = Message(G_DBUS_MESSAGE(g_object_ref(message)));
        --gOutstanding;
    }
    // Wakes every waiter, since calls for different serials and AwaitAnswers share the one
    // condition variable.
    gChanged.notify_all();
    return message;
}

}  // namespace

// Takes ownership of the error: the text is copied into the result before the error is freed. A
// null error gives the fixed text.
std::string Take(GError* raw) {
    std::unique_ptr<GError, Unref> e(raw);
    return e ? e->message : "unknown D-Bus error";
}

namespace {

std::string Unreachable(GError* raw) {
    return "The Bluetooth service cannot be reached (" + Take(raw) +
           "). Check that the system's message bus and the Bluetooth service run (\"systemctl status dbus "
           "bluetooth\") and try again.";
}

}  // namespace

// This connection is shared within the process, and GLib by default ends the process when it
// closes; that is turned off here.
Connection SystemBus(std::string* error) {
    GError* raw = nullptr;
    Connection bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw));
    if (!bus)
        *error = Unreachable(raw);
    else
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return bus;
}

// Makes a connection of its own because Calls closes it when done, which on the shared one would
// cut off its other users. If the address lookup fails, bus stays empty and raw carries that error
// into the message.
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
        *error = Unreachable(raw);
    else
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return bus;
}

// Blocks the thread for up to 25 seconds and cannot be cancelled. A floating args is consumed by
// the call, and a reply of another type than `reply` counts as an error.
Variant Call(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* args,
             const GVariantType* reply, std::string* error) {
    GError* raw = nullptr;
    Variant result(g_dbus_connection_call_sync(bus, kBluez, path, interface, method, args, reply,
                                               G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
    if (!result)
        *error = Take(raw);
    return result;
}

// Without a bus no filter is installed, and the destructor then has nothing to undo.
Calls::Calls(std::string* error) : bus_(PrivateSystemBus(error)), pending_(std::make_shared<Pending>()) {
    if (!bus_)
        return;
    // The bus thread may still run the filter after its removal: it holds
    // its own reference to the answers.
    filter_ = g_dbus_connection_add_filter(
        bus_.get(), TakeAnswers, new std::shared_ptr<Pending>(pending_),
        [](gpointer data) { delete static_cast<std::shared_ptr<Pending>*>(data); });
}

Calls::~Calls() {
    if (!bus_)
        return;
    g_dbus_connection_remove_filter(bus_.get(), filter_);
    // Not waited for: a bus that does not answer must not hold the caller.
    g_dbus_connection_close(bus_.get(), nullptr, nullptr, nullptr);
}

void Calls::Send(const char* path, const char* interface, const char* method, GVariant* args) {
    Message message(g_dbus_message_new_method_call(kBluez, path, interface, method));
    if (args)
        g_dbus_message_set_body(message.get(), args);
    // No reply is asked for and no serial is listed, so the message does not count as outstanding
    // and a failure to send it is not reported.
    g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    g_dbus_connection_send_message(bus_.get(), message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
}

// Sends, waits for the serial to appear in answers, then turns the reply into a value or an error.
// Refused covers both an error from the service and a reply of the wrong type.
Calls::Reply Calls::Call(const char* path, const char* interface, const char* method, GVariant* args,
                         const GVariantType* replyType, transport::WaitContext& waits,
                         std::chrono::milliseconds wait) {
    Reply reply;
    Message message(g_dbus_message_new_method_call(kBluez, path, interface, method));
    if (args)
        g_dbus_message_set_body(message.get(), args);
    guint32 serial = 0;
    {
        // Held while sending, so that an answer quicker than this thread
        // finds its call listed.
        std::lock_guard lock(gMutex);
        GError* raw = nullptr;
        if (!g_dbus_connection_send_message(bus_.get(), message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, &serial,
                                            &raw)) {
            reply.error = Take(raw);
            return reply;
        }
        // Listed only after a successful send, so a failed one leaves nothing to undo in the set
        // or the count.
        pending_->waiting.insert(serial);
        ++gOutstanding;
    }

    // Reads the shared map, so it may run only with gMutex held; wait_for calls it that way.
    auto answered = [&] { return pending_->answers.count(serial) != 0; };
    const transport::Deadline deadline = waits.After(wait);
    reply.status = Status::TimedOut;
    for (;;) {
        if (waits.Cancelled()) {
            reply.status = Status::Cancelled;
            break;
        }
        auto arrived = [&](std::chrono::milliseconds real) {
            std::unique_lock lock(gMutex);
            return gChanged.wait_for(lock, real, answered);
        };
        // The result is tested before the deadline, so a reply that arrives in the last slice
        // still counts as answered.
        const bool got = waits.Clock().AwaitFor(deadline.Left(waits.Clock(), kSlice), arrived);
        if (got) {
            reply.status = Status::Answered;
            break;
        }
        if (deadline.Passed(waits.Clock()))
            break;
        if (waits.Idle() < 0) {
            reply.status = Status::Cancelled;
            break;
        }
    }

    Message answer;
    {
        std::lock_guard lock(gMutex);
        // A reply may have come in just after the loop gave up. It is removed here all the same,
        // but the status stays TimedOut or Cancelled. Otherwise the serial is withdrawn, and the
        // filter will ignore a later reply.
        auto it = pending_->answers.find(serial);
        if (it != pending_->answers.end()) {
            answer = std::move(it->second);
            pending_->answers.erase(it);
        } else if (pending_->waiting.erase(serial) != 0) {
            --gOutstanding;  // given up
        }
    }
    // Giving up may have brought the count to zero, which AwaitAnswers waits for.
    gChanged.notify_all();
    if (reply.status != Status::Answered)
        return reply;

    GVariant* body = g_dbus_message_get_body(answer.get());
    if (g_dbus_message_get_message_type(answer.get()) == G_DBUS_MESSAGE_TYPE_ERROR) {
        reply.status = Status::Refused;
        const char* name = g_dbus_message_get_error_name(answer.get());
        reply.errorName = name ? name : "";
        const char* text = nullptr;
        // The "&s" format borrows the string from the message, so it is copied into reply.error
        // while answer is still alive.
        if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(s)")))
            g_variant_get(body, "(&s)", &text);
        reply.error = text && *text ? text : reply.errorName;
        return reply;
    }
    // The body belongs to the message and needs an added reference, while the new empty tuple is
    // floating and is sunk. Either way reply.value owns one reference and outlives answer.
    reply.value.reset(body ? g_variant_ref(body) : g_variant_ref_sink(g_variant_new("()")));
    // Here errorName stays empty, as the service itself reported no error.
    if (replyType && !g_variant_is_of_type(reply.value.get(), replyType)) {
        reply.status = Status::Refused;
        reply.error = std::string("the reply of ") + method + " has the type " +
                      g_variant_get_type_string(reply.value.get());
        reply.value.reset();
    }
    return reply;
}

// Waits without a time limit for the calls of every Calls object in the process; each leaves the
// count when it is answered or given up.
void AwaitAnswers() {
    std::unique_lock lock(gMutex);
    gChanged.wait(lock, [] { return gOutstanding == 0; });
}

}  // namespace bluetooth::dbus
