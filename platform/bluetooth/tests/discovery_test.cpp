/*
 * Runs device discovery against a mocked BlueZ service on a private bus and checks the outcome,
 * the wording of errors and the time spent. Most tests create the bus first, then the adapters and
 * devices, and then discover. Where time matters a manual clock replaces the real one, with a
 * settle function that lets the mock process answer, so waits of seconds can be checked exactly.
 * Cancelling and idle work go in through a WaitContext on that clock.
 */
#include "platform/bluetooth/discovery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/bluetooth/backend.h"
#include "platform/bluetooth/testing/privatebluez.h"
#include "platform/os/clock.h"
#include "platform/transport/transport.h"

namespace bluetooth {
namespace {

TEST(BluezDiscovery, ListsTheDevicesOfTheMockedService) {
    testing::PrivateBluez bluez;
    ASSERT_EQ(bluez.Problem(), "");
    os::ManualClock clock;  // the inquiry's ten seconds pass at once
    // The mock is a separate process that answers in real time. Settling waits for its answers, so
    // that simulated time does not run past them.
    clock.SetSettle([&] { bluez.Settle(); });
    // These discoveries are given no WaitContext, so the manual clock is installed for the whole
    // process and put back at the end.
    os::Clock* previous = os::SetClock(&clock);

    // The service runs but no adapter has been added yet, which must be told apart from a service
    // that cannot be reached.
    DiscoveryResult none = DiscoverDevices({});
    EXPECT_EQ(none.outcome, DiscoveryResult::Outcome::NoAdapter);
    EXPECT_EQ(none.error, "No Bluetooth adapter is present.");

    ASSERT_TRUE(bluez.AddAdapter("hci0", "survey-pc"));
    ASSERT_TRUE(bluez.AddDevice("hci0", "00:11:22:33:44:55", "HvK RX 0042"));
    ASSERT_TRUE(bluez.AddDevice("hci0", "AA:BB:CC:DD:EE:01", "Phone"));

    // Only the difference counts, as the discovery above used the same clock.
    const auto start = clock.Monotonic();
    DiscoveryResult r = CurrentBackend().Discover({});
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::seconds(10)) << "the inquiry ran";
    ASSERT_EQ(r.outcome, DiscoveryResult::Outcome::Listed) << r.error;
    EXPECT_EQ(r.adapter.path, "/org/bluez/hci0");
    EXPECT_EQ(r.adapter.address.Text(), "00:01:02:03:04:05");
    EXPECT_EQ(r.adapter.name, "survey-pc");
    ASSERT_EQ(r.devices.size(), 2u);
    // Keyed by address because the order of the devices is not part of what is checked. The keys
    // are in lower case, though one device was added in upper case.
    std::map<std::string, std::string> found;
    for (const auto& d : r.devices)
        found[d.address.Text()] = d.name;
    EXPECT_EQ(found["00:11:22:33:44:55"], "HvK RX 0042");
    EXPECT_EQ(found["aa:bb:cc:dd:ee:01"], "Phone");
    for (const auto& d : r.devices) {
        if (d.name == "HvK RX 0042") {
            // The record order is the reverse of the text: 00:11:22:33:44:55 starts with 0x55.
            EXPECT_EQ(d.address.record, (AddressBytes{0x55, 0x44, 0x33, 0x22, 0x11, 0x00}));
        }
    }

    std::string error;
    EXPECT_TRUE(RemoveDevice(*Address::Parse("AA:BB:CC:DD:EE:01"), &error)) << error;
    // The second removal finds nothing, which shows that the first one really took the device off
    // the service.
    EXPECT_FALSE(RemoveDevice(*Address::Parse("AA:BB:CC:DD:EE:01"), &error));
    EXPECT_EQ(error, "The device aa:bb:cc:dd:ee:01 is not known to the Bluetooth service.");
    // Of the two devices one is left.
    EXPECT_EQ(DiscoverDevices({std::chrono::milliseconds(0)}).devices.size(), 1u);
    os::SetClock(previous);
}

// The built-in adapter is hci0; a dongle plugged in later is hci1 and may be
// listed first. Its devices must not hide the built-in adapter's.
TEST(BluezDiscovery, TheDefaultAdapterIsThePoweredOneOfTheLowestNumber) {
    testing::PrivateBluez bluez;
    ASSERT_EQ(bluez.Problem(), "");
    // hci1 goes in before hci0 on purpose, so choosing the first adapter added would fail the
    // first case.
    ASSERT_TRUE(bluez.AddAdapter("hci1", "dongle"));
    ASSERT_TRUE(bluez.AddAdapter("hci0", "built-in"));
    ASSERT_TRUE(bluez.AddDevice("hci1", "00:11:22:33:44:01", "HvK RX 1"));
    ASSERT_TRUE(bluez.AddDevice("hci0", "00:11:22:33:44:00", "HvK RX 0"));

    // With hci0 on, both adapters are powered and the lower number wins; with it off, hci1 is the
    // only powered one left.
    struct Case {
        bool builtInOn;
        const char* adapter;
        const char* device;
    } cases[] = {{true, "/org/bluez/hci0", "HvK RX 0"}, {false, "/org/bluez/hci1", "HvK RX 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapter);
        ASSERT_TRUE(bluez.SetPowered("hci0", c.builtInOn));
        DiscoveryResult r = DiscoverDevices({std::chrono::milliseconds(0)});
        ASSERT_EQ(r.outcome, DiscoveryResult::Outcome::Listed) << r.error;
        EXPECT_EQ(r.adapter.path, c.adapter);
        // Each adapter has one device, so a count of 1 shows that the other adapter's device is
        // not mixed in.
        ASSERT_EQ(r.devices.size(), 1u);
        EXPECT_EQ(r.devices[0].name, c.device);
    }

    // As text "hci10" sorts before "hci2", so only a comparison of the numbers picks hci2.
    const Adapter a{"/org/bluez/hci10", "", {}, true}, b{"/org/bluez/hci2", "", {}, true};
    const Adapter off{"/org/bluez/hci0", "", {}, false};
    EXPECT_EQ(DefaultAdapter({a, b, off})->path, "/org/bluez/hci2") << "by number, not by text";
    // hci0 has the lowest number but is off: a powered adapter goes first, whatever its number.
    EXPECT_EQ(DefaultAdapter({a, off})->path, "/org/bluez/hci10");
    // With no powered adapter, one that is off is still returned, so that discovery can name it in
    // its error.
    EXPECT_EQ(DefaultAdapter({off})->path, "/org/bluez/hci0");
    EXPECT_EQ(DefaultAdapter({}), nullptr);
}

// No bus, or a bus on which no Bluetooth service runs: what is wrong and
// what to do, not only that the discovery failed.
TEST(BluezDiscovery, AServiceThatCannotBeReachedIsReportedWithWhatToDo) {
    {
        // The block ends the private bus, which restores the environment before the second half
        // changes it again.
        testing::PrivateBluez bluez;
        ASSERT_EQ(bluez.Problem(), "");
        bluez.EndService();
        DiscoveryResult r = DiscoverDevices({std::chrono::milliseconds(0)});
        EXPECT_EQ(r.outcome, DiscoveryResult::Outcome::NoBus);
        EXPECT_EQ(r.error, "The Bluetooth service cannot be reached: it is not running. Start it (\"systemctl start "
                           "bluetooth\") and try again.");
    }
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // A copy, because setenv may invalidate the pointer from getenv. After that `previous` only
    // tells whether the variable was set.
    const std::string kept = previous ? previous : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orbelle-no-bus", 1);
    DiscoveryResult r = DiscoverDevices({std::chrono::milliseconds(0)});
    if (previous)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", kept.c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_EQ(r.outcome, DiscoveryResult::Outcome::NoBus);
    // rfind from position 0 tests for a prefix. The reason in the parentheses is left unchecked;
    // only the sentence before it and the advice after it are fixed.
    EXPECT_EQ(r.error.rfind("The Bluetooth service cannot be reached (", 0), 0u) << r.error;
    const std::string advice =
        "). Check that the system's message bus and the Bluetooth service run (\"systemctl status dbus bluetooth\") "
        "and try again.";
    EXPECT_TRUE(r.error.ends_with(advice)) << r.error;
}

// Off as BlueZ lists it, or as it answers the inquiry's start (switched off
// meanwhile, or blocked); other refusals keep BlueZ's own words.
TEST(BluezDiscovery, AnAdapterThatIsOffIsReportedWithWhatToDo) {
    const std::string off =
        "The Bluetooth adapter \"survey-pc\" (hci0) is off. Switch it on in the system's Bluetooth settings (or with "
        "\"bluetoothctl power on\") and try again.";
    struct Case {
        const char* what;
        bool powered;
        const char* refusal;  // StartDiscovery's error ("": none)
        DiscoveryResult::Outcome outcome;
        std::string error;
        // Zero in all three cases: an adapter that is off or refuses must be reported without
        // waiting out the ten seconds.
        std::chrono::milliseconds elapsed;
    } cases[] = {
        {"listed as off", false, "", DiscoveryResult::Outcome::AdapterOff, off, {}},
        {"not ready to inquire", true, "org.bluez.Error.NotReady", DiscoveryResult::Outcome::AdapterOff, off, {}},
        {"busy", true, "org.bluez.Error.InProgress", DiscoveryResult::Outcome::Failed,
         "The Bluetooth inquiry could not start (refused).", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bus for each case, because a refusal stays on the mock once it is set.
        testing::PrivateBluez bluez;
        ASSERT_EQ(bluez.Problem(), "");
        ASSERT_TRUE(bluez.AddAdapter("hci0", "survey-pc"));
        ASSERT_TRUE(bluez.SetPowered("hci0", c.powered));
        // An empty refusal leaves the mock's own StartDiscovery in place.
        if (*c.refusal) {
            ASSERT_TRUE(bluez.RefuseAdapterMethod("hci0", "StartDiscovery", c.refusal, "refused"));
        }
        os::ManualClock clock;
        clock.SetSettle([&] { bluez.Settle(); });
        // The clock reaches the discovery through the waits, so the process's clock need not be
        // replaced here.
        transport::WaitContext waits(&clock);
        DiscoveryResult r = DiscoverDevices({std::chrono::seconds(10), &waits});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.error, c.error);
        // The clock is new in each case and starts at its epoch, so its reading is the time spent.
        EXPECT_EQ(clock.Monotonic().time_since_epoch(), c.elapsed) << "no inquiry was waited for";
    }
}

// A service that takes calls and answers none: each wait ends at its
// deadline, or at once when the session is cancelled, during an answer or
// during the inquiry.
TEST(BluezDiscovery, AServiceThatStopsAnsweringCostsTheDeadlineAndCancelEndsTheWait) {
    testing::PrivateBluez bluez;
    ASSERT_EQ(bluez.Problem(), "");
    ASSERT_TRUE(bluez.AddAdapter("hci0", "survey-pc"));
    os::ManualClock clock;
    // Settle returns at once while the service is frozen, so the clock can go on to the deadline
    // although no answer comes.
    clock.SetSettle([&] { bluez.Settle(); });

    struct Case {
        const char* what;
        bool frozen, cancel;
        DiscoveryResult::Outcome outcome;
        std::chrono::milliseconds elapsed;
        const char* error;
    } cases[] = {
        {"no answer", true, false, DiscoveryResult::Outcome::TimedOut, std::chrono::seconds(3),
         "The Bluetooth service did not answer within 3 seconds. Check that it runs (\"systemctl status "
         "bluetooth\") and try again."},
        {"cancel while no answer comes", true, true, DiscoveryResult::Outcome::Cancelled,
         std::chrono::milliseconds(100), "The Bluetooth discovery was cancelled."},
        {"cancel during the inquiry", false, true, DiscoveryResult::Outcome::Cancelled,
         std::chrono::milliseconds(100), "The Bluetooth discovery was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.frozen)
            bluez.Freeze();
        // A new context for each case, so that a cancel does not carry over into the next one.
        transport::WaitContext waits(&clock);
        int idles = 0;
        waits.SetIdle([&] {
            ++idles;
            if (c.cancel)
                waits.Cancel();  // as the window's Cancel does between two slices
            // Zero lets the wait go on, so only the Cancel above can end it early.
            return 0;
        });
        // The clock is shared by all cases and keeps running on, so each case measures from its
        // own start.
        const auto start = clock.Monotonic();
        DiscoveryResult r = DiscoverDevices({std::chrono::seconds(10), &waits});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(clock.Monotonic() - start, c.elapsed);
        // The figures fit slices of 100 ms: three seconds are 30 slices with 29 gaps for the idle
        // work. A cancel comes in the first gap, after 100 ms and one call.
        EXPECT_EQ(idles, c.cancel ? 1 : 29) << "the idle work ran between slices";
        // Does nothing if the service was not frozen. The third case needs it running again, as
        // its inquiry has to start before it can be cancelled.
        bluez.Thaw();
    }
    // Answers given late to calls given up are dropped; the service serves again.
    DiscoveryResult r = DiscoverDevices({std::chrono::milliseconds(0)});
    EXPECT_EQ(r.outcome, DiscoveryResult::Outcome::Listed) << r.error;
}

}  // namespace
}  // namespace bluetooth
