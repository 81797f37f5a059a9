/*
 * Runs a dbus-daemon and a BlueZ mock as child processes and points the process's system bus
 * address at them. The constructor starts the bus, reads its address from a pipe, sets the
 * environment and then waits on a GLib main loop until the mock owns org.bluez. Later calls each
 * open a connection of their own to that address and drive the mock or read back what it recorded.
 * Freezing, thawing and ending the service work by signals to the mock's process, so `mock_` and
 * `frozen_` must match its real state. The destructor stops both children and puts the environment
 * back.
 */
#include "platform/bluetooth/testing/privatebluez.h"

#include "platform/bluetooth/dbus.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace bluetooth::testing {

namespace {

// Starts a program found on PATH and gives its pid, or -1 if it could not start. A negative
// `stdoutFd` leaves the child with this process's output; otherwise the caller still has to close
// its own copy.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer. The other entries point
    // into `argv`, which outlives the call.
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    // This guard matters: kill with -1 would signal every process this user may signal, and with 0
    // the whole process group.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Opens a new connection, not GLib's shared one, so it depends on neither the environment nor
// earlier tests. Null on failure; the caller releases it.
GDBusConnection* Connect(const std::string& address) {
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

}  // namespace

PrivateBluez::PrivateBluez() {
    int out[2];
    if (::pipe(out) != 0) {
        problem_ = "no pipe";
        return;
    }
    bus_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address"}, out[1]);
    ::close(out[1]);
    // The daemon prints its address once it listens.
    char c;
    // The parent's write end must be closed by now. If the daemon dies without a word, the read
    // then meets the end of the pipe instead of blocking, and the empty address reports the
    // failure.
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        address_.push_back(c);
    ::close(out[0]);
    if (bus_ < 0 || address_.empty()) {
        problem_ = "dbus-daemon did not start (install the dbus package)";
        return;
    }
    if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        // The flag tells a variable that was unset from one that was set but empty. The text is
        // copied because the setenv below may invalidate getenv's pointer.
        hadPrevious_ = true;
        previousAddress_ = previous;
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    // The distribution's python: the mock is a Debian package.
    int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The child inherits the environment, so the bus address must be set before this: "--system"
    // makes the mock look it up there.
    mock_ = Spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "bluez5"}, quiet);
    ::close(quiet);
    if (mock_ < 0) {
        problem_ = "python3-dbusmock did not start";
        return;
    }

    // Waits for the mock to own its name (or to die), not for a time.
    GDBusConnection* bus = Connect(address_);
    if (!bus) {
        problem_ = "the private bus does not answer";
        return;
    }
    // Shared with both callbacks below through a plain pointer. It can live on the stack because
    // the loop runs, and the name watch ends, inside this constructor.
    struct Wait {
        GMainLoop* loop;
        bool appeared = false;
    } wait{g_main_loop_new(nullptr, FALSE)};
    // The watch also reports a name that is owned already, so a mock that was quicker than this
    // line is not missed.
    guint watch = g_bus_watch_name_on_connection(
        bus, "org.bluez", G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
            auto* w = static_cast<Wait*>(data);
            w->appeared = true;
            g_main_loop_quit(w->loop);
        },
        nullptr, &wait, nullptr);
    // A mock that dies never appears: look after it too.
    guint child = g_child_watch_add(
        mock_, [](GPid, gint, gpointer data) { g_main_loop_quit(static_cast<Wait*>(data)->loop); }, &wait);
    // Either callback ends the loop; `appeared` tells afterwards which one it was.
    g_main_loop_run(wait.loop);
    g_bus_unwatch_name(watch);
    g_source_remove(child);
    g_main_loop_unref(wait.loop);
    g_object_unref(bus);
    if (!wait.appeared) {
        // With the pid cleared, the destructor's Stop does not signal or wait for a process that
        // is gone.
        mock_ = -1;  // reaped by the child watch
        problem_ = "the BlueZ mock ended before it took its name (python3-dbusmock installed?)";
    }
}

PrivateBluez::~PrivateBluez() {
    // A stopped process acts on SIGTERM only once it continues, so without this Stop would wait
    // for it forever.
    Thaw();
    Stop(mock_);
    Stop(bus_);
    if (hadPrevious_)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", previousAddress_.c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

namespace {

// Calls the mock at `path`; takes `args` (floating).
bool CallService(const std::string& address, const std::string& path, const char* interface, const char* method,
                 GVariant* args) {
    GDBusConnection* bus = Connect(address);
    if (!bus) {
        // The call below would take over the floating arguments. Without a connection nobody does,
        // so they are sunk and released here.
        g_variant_unref(g_variant_ref_sink(args));
        return false;
    }
    // Blocks for up to 30 seconds. A D-Bus error and a timeout both give a null reply, which
    // callers see as false.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.bluez", path.c_str(), interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 30'000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

bool PrivateBluez::CallMock(const char* method, const std::string& a, const std::string& b, const std::string* c) {
    // The signature must match the mock's method: three strings when `c` is given, as for
    // AddDevice, otherwise two, as for AddAdapter.
    GVariant* args = c ? g_variant_new("(sss)", a.c_str(), b.c_str(), c->c_str())
                       : g_variant_new("(ss)", a.c_str(), b.c_str());
    return CallService(address_, "/", "org.bluez.Mock", method, args);
}

bool PrivateBluez::AddAdapter(const std::string& device, const std::string& name) {
    return CallMock("AddAdapter", device, name, nullptr);
}

bool PrivateBluez::SetPowered(const std::string& adapter, bool on) {
    // Powered is a D-Bus property, so it is set through the standard Properties interface, which
    // wants the value boxed in a variant.
    return CallService(address_, "/org/bluez/" + adapter, "org.freedesktop.DBus.Properties", "Set",
                       g_variant_new("(ssv)", "org.bluez.Adapter1", "Powered", g_variant_new_boolean(on)));
}

bool PrivateBluez::RefuseAdapterMethod(const std::string& adapter, const std::string& method,
                                       const std::string& errorName, const std::string& message) {
    // The mock runs this text as the Python body of the method. Both texts stand inside single
    // quotes, so neither may contain one. For "refused" the body raises DBusException('refused',
    // name=...).
    const std::string code = "raise dbus.exceptions.DBusException('" + message + "', name='" + errorName + "')";
    // The two empty strings are the signatures of the method's arguments and its result: it has
    // neither.
    return CallService(address_, "/org/bluez/" + adapter, "org.freedesktop.DBus.Mock", "AddMethod",
                       g_variant_new("(sssss)", "org.bluez.Adapter1", method.c_str(), "", "", code.c_str()));
}

void PrivateBluez::EndService() {
    // As in the destructor, a frozen mock has to run again before it can end.
    Thaw();
    Stop(mock_);
    mock_ = -1;
    // The bus may not yet have seen the service go: a call now could still be
    // routed to it. Waits until the name has no owner.
    GDBusConnection* bus = Connect(address_);
    if (!bus)
        return;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // The handler for a vanished name is also called when the name has no owner at the start, so
    // the loop ends even if the bus noticed first.
    guint watch = g_bus_watch_name_on_connection(
        bus, "org.bluez", G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
        [](GDBusConnection*, const gchar*, gpointer data) { g_main_loop_quit(static_cast<GMainLoop*>(data)); },
        loop, nullptr);
    g_main_loop_run(loop);
    g_bus_unwatch_name(watch);
    g_main_loop_unref(loop);
    g_object_unref(bus);
}

void PrivateBluez::Freeze() {
    // Without a mock, or when it is frozen already, there is nothing to stop; waiting for a second
    // stop could block.
    if (mock_ <= 0 || frozen_ || ::kill(mock_, SIGSTOP) != 0)
        return;
    // kill only sends the signal. WUNTRACED makes waitpid return when the child stops, not just
    // when it ends.
    int status = 0;  // stopped for certain once this returns
    ::waitpid(mock_, &status, WUNTRACED);
    frozen_ = true;
}

void PrivateBluez::Thaw() {
    if (frozen_ && ::kill(mock_, SIGCONT) == 0)
        frozen_ = false;
}

void PrivateBluez::Settle() {
    // A frozen mock answers nothing, so waiting for its answers would hold up the clock that is
    // meant to run into a deadline.
    if (!frozen_)
        dbus::AwaitAnswers();
}

bool PrivateBluez::AddDevice(const std::string& adapter, const std::string& address, const std::string& alias) {
    return CallMock("AddDevice", adapter, address, &alias);
}

}  // namespace bluetooth::testing

namespace bluetooth::testing {

namespace {

// The arguments of each call of `method` on /org/bluez that the mock recorded.
std::vector<GVariant*> RecordedCalls(const std::string& address, const char* method) {
    // An empty list means no calls, but also no connection or no reply. The caller owns each
    // element and must release it.
    std::vector<GVariant*> calls;
    GDBusConnection* bus = Connect(address);
    if (!bus)
        return calls;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.bluez", "/org/bluez", "org.freedesktop.DBus.Mock",
                                                  "GetMethodCalls", g_variant_new("(s)", method),
                                                  G_VARIANT_TYPE("(a(tav))"), G_DBUS_CALL_FLAGS_NONE, 30'000, nullptr,
                                                  nullptr);
    g_object_unref(bus);
    if (!reply)
        return calls;
    GVariantIter* it = nullptr;
    g_variant_get(reply, "(a(tav))", &it);
    guint64 when = 0;
    GVariant* args = nullptr;
    // "@av" hands out a new reference to the whole argument list, which therefore outlives
    // `reply`. The call's time is read only to step over it.
    while (g_variant_iter_next(it, "(t@av)", &when, &args))
        calls.push_back(args);
    g_variant_iter_free(it);
    g_variant_unref(reply);
    return calls;
}

// Argument `i` of a recorded call (each arrives boxed in a variant).
std::string TextArgument(GVariant* args, size_t i) {
    // The argument list has type "av", so a child is itself a variant and has to be opened once
    // more to reach the value. Values that are neither strings nor object paths give an empty
    // text.
    GVariant* boxed = g_variant_get_child_value(args, i);
    GVariant* value = g_variant_get_variant(boxed);
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                               g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                           ? g_variant_get_string(value, nullptr)
                           : "";
    g_variant_unref(value);
    g_variant_unref(boxed);
    return text;
}

}  // namespace

std::vector<PrivateBluez::ProfileCall> PrivateBluez::RegisteredProfiles() {
    std::vector<ProfileCall> out;
    for (GVariant* args : RecordedCalls(address_, "RegisterProfile")) {
        ProfileCall call{TextArgument(args, 0), TextArgument(args, 1), {}};
        GVariant* boxed = g_variant_get_child_value(args, 2);
        GVariant* options = g_variant_get_variant(boxed);
        GVariantIter it;
        g_variant_iter_init(&it, options);
        const char* key = nullptr;
        GVariant* value = nullptr;
        // "&s" borrows the key from the dictionary, while "v" gives a new reference to the value,
        // released at the end of each round.
        while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
                call.options[key] = g_variant_get_string(value, nullptr);
            } else {
                // FALSE leaves out type annotations: a 16-bit 22 prints as "22", not "uint16 22".
                gchar* printed = g_variant_print(value, FALSE);
                call.options[key] = printed;
                g_free(printed);
            }
            g_variant_unref(value);
        }
        g_variant_unref(options);
        g_variant_unref(boxed);
        g_variant_unref(args);
        out.push_back(std::move(call));
    }
    return out;
}

std::vector<std::string> PrivateBluez::UnregisteredProfiles() {
    std::vector<std::string> out;
    for (GVariant* args : RecordedCalls(address_, "UnregisterProfile")) {
        out.push_back(TextArgument(args, 0));
        g_variant_unref(args);
    }
    return out;
}

}  // namespace bluetooth::testing
