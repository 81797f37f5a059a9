/*
 * Lists the devices of the default Bluetooth adapter, or makes BlueZ forget one device, by reading
 * BlueZ's whole object tree and calling methods on the objects found in it. DiscoverDevices reads
 * the tree twice: first to choose an adapter, then, after the optional inquiry, to collect the
 * devices that belong to it. Session carries the clock, cancel and answer limit that the awaited
 * calls and the inquiry share. ReadObjects hands its raw reply back, and Explain turns a failed
 * one into an outcome and a sentence for the user.
 */
#include "platform/bluetooth/discovery.h"

#include <utility>

#include "platform/bluetooth/dbus.h"
#include "platform/os/clock.h"

namespace bluetooth {

namespace {

constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";

using dbus::Calls;
using dbus::Variant;

// A text or object-path property; empty when missing.
std::string StringProperty(GVariant* properties, const char* name) {
    const char* value = nullptr;
    // A lookup fails when the type differs, so the second one catches object paths such as a
    // device's "Adapter". Both formats borrow the text from `properties`; the returned string is a
    // copy that outlives it.
    if (g_variant_lookup(properties, name, "&s", &value) || g_variant_lookup(properties, name, "&o", &value))
        return value ? value : "";
    return "";
}

bool BoolProperty(GVariant* properties, const char* name) {
    gboolean value = FALSE;
    // A missing property and one of another type both count as false.
    return g_variant_lookup(properties, name, "b", &value) && value;
}

std::vector<std::string> StringsProperty(GVariant* properties, const char* name) {
    std::vector<std::string> out;
    // The lookup gives a new reference, which `list` releases. The strings read below are borrowed
    // from it and copied into `out`.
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

// What one read of the object tree found. Known keeps the two object paths beside the device
// because matching it to an adapter and removing it both go by path, not by address.
struct Objects {
    std::vector<Adapter> adapters;
    struct Known {
        std::string adapter, path;
        Device device;
    };
    std::vector<Known> devices;
};

using Outcome = DiscoveryResult::Outcome;

// The session of the options, or one of the process clock.
struct Session {
    explicit Session(const DiscoveryOptions& options)
        : waits(options.waits ? *options.waits : own), answerWait(options.answerWait) {}
    Calls::Reply Call(Calls& calls, const char* path, const char* interface, const char* method, GVariant* args,
                      const GVariantType* reply) {
        return calls.Call(path, interface, method, args, reply, waits, answerWait);
    }
    // Declared before `waits`, which may be bound to it. A session the caller passes in through
    // the options must outlive this object.
    transport::WaitContext own;
    transport::WaitContext& waits;
    std::chrono::milliseconds answerWait;
};

constexpr const char* kCancelledText = "The Bluetooth discovery was cancelled.";

std::string AdapterOffText(const Adapter& adapter) {
    // "/org/bluez/hci0" gives "hci0". For a path without a slash, npos + 1 wraps to 0 and the
    // whole path is kept.
    const std::string device = adapter.path.substr(adapter.path.rfind('/') + 1);
    return "The Bluetooth adapter \"" + (adapter.name.empty() ? device : adapter.name) + "\" (" + device +
           ") is off. Switch it on in the system's Bluetooth settings (or with \"bluetoothctl power on\") and try "
           "again.";
}

// What a call that got no usable answer means for the user; `failed` says
// what could not be done, for errors of no known kind.
Outcome Explain(const Calls::Reply& reply, const Session& session, const Adapter* adapter, const std::string& failed,
                std::string* error) {
    switch (reply.status) {
    // Milliseconds are rounded up to whole seconds, so 3000 gives 3 and 200 gives 1 rather than 0.
    case Calls::Status::TimedOut:
        *error = "The Bluetooth service did not answer within " +
                 std::to_string((session.answerWait.count() + 999) / 1000) +
                 " seconds. Check that it runs (\"systemctl status bluetooth\") and try again.";
        return Outcome::TimedOut;
    case Calls::Status::Cancelled:
        *error = kCancelledText;
        return Outcome::Cancelled;
    case Calls::Status::Answered:
    case Calls::Status::Refused:
        break;
    }
    if (reply.errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        reply.errorName == "org.freedesktop.DBus.Error.NameHasNoOwner") {
        *error = "The Bluetooth service cannot be reached: it is not running. Start it (\"systemctl start "
                 "bluetooth\") and try again.";
        return Outcome::NoBus;
    }
    // Without an adapter to name, NotReady falls through to the general text and Failed.
    if (adapter && reply.errorName == "org.bluez.Error.NotReady") {
        *error = AdapterOffText(*adapter);
        return Outcome::AdapterOff;
    }
    *error = failed + " (" + reply.error + ").";
    return Outcome::Failed;
}

// Appends to `objects`, so each read needs an empty one. It is left untouched unless the reply is
// Answered.
Calls::Reply ReadObjects(Calls& calls, Session& session, Objects* objects) {
    Calls::Reply reply = session.Call(calls, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
                                      nullptr, G_VARIANT_TYPE("(a{oa{sa{sv}}})"));
    if (reply.status != Calls::Status::Answered)
        return reply;
    // The reply is a tuple of one element: a map from object path to interfaces, each with its map
    // of properties.
    Variant all(g_variant_get_child_value(reply.value.get(), 0));
    GVariantIter objectsIt;
    g_variant_iter_init(&objectsIt, all.get());
    const char* path = nullptr;
    GVariant* interfaces = nullptr;
    while (g_variant_iter_next(&objectsIt, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        // The iterator hands out a new reference to `interfaces` in each round and does not free
        // the last one. This holder does, also on the `continue` below. `path` is only borrowed
        // from `all`.
        Variant holdInterfaces(interfaces);
        if (Variant props{g_variant_lookup_value(interfaces, kAdapterInterface, G_VARIANT_TYPE("a{sv}"))}) {
            Adapter a;
            a.path = path;
            a.name = StringProperty(props.get(), "Alias");
            // Adapters prefer the alias and fall back to the name; devices below do it the other
            // way round.
            if (a.name.empty())
                a.name = StringProperty(props.get(), "Name");
            // An adapter whose address does not parse is still listed, with a default address,
            // since it is chosen and called by path.
            if (auto address = Address::Parse(StringProperty(props.get(), "Address")))
                a.address = *address;
            a.powered = BoolProperty(props.get(), "Powered");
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
    return reply;
}

// hciN's number; names of another form come after every number.
std::pair<unsigned long, std::string> AdapterOrder(const Adapter& a) {
    const std::string name = a.path.substr(a.path.rfind('/') + 1);
    // The length limits leave one to eight digits, so std::stoul can neither overflow nor throw.
    // "hci10" gives 10 and sorts after "hci2", which plain text order would reverse.
    if (name.size() > 3 && name.size() < 12 && name.compare(0, 3, "hci") == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos)
        return {std::stoul(name.substr(3)), name};
    return {~0ul, name};
}

// The inquiry's time in slices of the session's clock, each of which sees the cancel.
bool Inquire(Session& session, std::chrono::milliseconds time) {
    transport::WaitContext& waits = session.waits;
    const transport::Deadline end = waits.After(time);
    while (!end.Passed(waits.Clock())) {
        if (waits.Cancelled())
            return false;
        waits.Clock().SleepFor(end.Left(waits.Clock(), std::chrono::milliseconds(100)));
        // A negative result from the idle work ends the inquiry just as a cancel does.
        if (waits.Idle() < 0)
            return false;
    }
    // Catches a cancel that came during the last slice, when the deadline ends the loop before its
    // own check runs again.
    return !waits.Cancelled();
}

}  // namespace

// The result points into `adapters`, so it is valid only while that vector lives unchanged.
const Adapter* DefaultAdapter(const std::vector<Adapter>& adapters) {
    const Adapter* best = nullptr;
    for (const Adapter& a : adapters) {
        // False sorts before true, so power outweighs the number: with hci0 off and hci1 on,
        // (false, 1) is less than (true, 0) and hci1 wins.
        auto rank = [](const Adapter& x) { return std::make_pair(!x.powered, AdapterOrder(x)); };
        if (!best || rank(a) < rank(*best))
            best = &a;
    }
    return best;
}

DiscoveryResult DiscoverDevices(const DiscoveryOptions& options) {
    DiscoveryResult result;
    Session session(options);
    // BlueZ ties a discovery and its filter to the D-Bus client that asked for them, so filter,
    // start and stop must all go through this one object.
    Calls calls(&result.error);
    if (!calls.Ready()) {
        result.outcome = Outcome::NoBus;
        return result;
    }
    Objects before;
    Calls::Reply reply = ReadObjects(calls, session, &before);
    if (reply.status != Calls::Status::Answered) {
        result.outcome = Explain(reply, session, nullptr, "The Bluetooth service does not answer", &result.error);
        // A refusal of this very first call is reported as an unreachable service; the sentence
        // from Explain stays. TimedOut and Cancelled keep their own outcomes.
        if (result.outcome == Outcome::Failed)
            result.outcome = Outcome::NoBus;
        return result;
    }
    const Adapter* chosen = DefaultAdapter(before.adapters);
    if (!chosen) {
        result.outcome = Outcome::NoAdapter;
        result.error = "No Bluetooth adapter is present.";
        return result;
    }
    result.adapter = *chosen;
    // DefaultAdapter prefers a powered adapter, so an unpowered choice means that none is on.
    if (!result.adapter.powered) {
        result.outcome = Outcome::AdapterOff;
        result.error = AdapterOffText(result.adapter);
        return result;
    }
    // Points into result.adapter.path, which must not change while the calls below use it.
    const char* adapterPath = result.adapter.path.c_str();

    if (options.inquiry.count() > 0) {
        // Only classic devices speak RFCOMM; an adapter that knows no filter still inquires.
        GVariantBuilder filter;
        g_variant_builder_init(&filter, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("bredr"));
        // g_variant_new consumes the builder, so it needs no clearing.
        reply = session.Call(calls, adapterPath, kAdapterInterface, "SetDiscoveryFilter",
                             g_variant_new("(a{sv})", &filter), nullptr);
        // A refused filter does not stop the inquiry. After a time-out or a cancel StartDiscovery
        // is skipped, and the check below explains the filter's reply instead.
        if (reply.status == Calls::Status::Answered || reply.status == Calls::Status::Refused)
            reply = session.Call(calls, adapterPath, kAdapterInterface, "StartDiscovery", nullptr, nullptr);
        if (reply.status != Calls::Status::Answered) {
            result.outcome = Explain(reply, session, &result.adapter, "The Bluetooth inquiry could not start",
                                     &result.error);
            return result;
        }
        const bool inquired = Inquire(session, options.inquiry);
        if (!inquired) {
            // The wait has been ended by the caller, so the stop is sent without waiting for its
            // answer.
            calls.Send(adapterPath, kAdapterInterface, "StopDiscovery", nullptr);
            result.outcome = Outcome::Cancelled;
            result.error = kCancelledText;
            return result;
        }
        // The reply is dropped on purpose: a stop that fails does not keep the known devices from
        // being read.
        session.Call(calls, adapterPath, kAdapterInterface, "StopDiscovery", nullptr, nullptr);
    }

    // A fresh object, because reading into `before` would list its devices twice. This read also
    // runs when no inquiry was asked for.
    Objects after;
    reply = ReadObjects(calls, session, &after);
    if (reply.status != Calls::Status::Answered) {
        result.outcome = Explain(reply, session, nullptr, "The Bluetooth device list could not be read", &result.error);
        return result;
    }
    // The tree holds the devices of all adapters; only those whose "Adapter" path equals the
    // chosen one are kept.
    for (auto& known : after.devices)
        if (known.adapter == result.adapter.path)
            result.devices.push_back(std::move(known.device));
    result.outcome = Outcome::Listed;
    return result;
}

bool RemoveDevice(const Address& address, std::string* error) {
    Calls calls(error);
    if (!calls.Ready())
        return false;
    // Default options mean the process clock, no cancel and up to 3 seconds for each answer.
    Session session(DiscoveryOptions{});
    Objects objects;
    Calls::Reply reply = ReadObjects(calls, session, &objects);
    if (reply.status != Calls::Status::Answered) {
        Explain(reply, session, nullptr, "The Bluetooth service does not answer", error);
        return false;
    }
    // RemoveDevice is a method of the adapter and takes the device's object path, so the address
    // is first looked up in the tree to find both paths.
    for (const auto& known : objects.devices) {
        if (known.device.address == address) {
            reply = session.Call(calls, known.adapter.c_str(), kAdapterInterface, "RemoveDevice",
                                 g_variant_new("(o)", known.path.c_str()), nullptr);
            if (reply.status == Calls::Status::Answered)
                return true;
            Explain(reply, session, nullptr, "The Bluetooth service did not forget " + address.Text(), error);
            return false;
        }
    }
    *error = "The device " + address.Text() + " is not known to the Bluetooth service.";
    return false;
}

}  // namespace bluetooth
