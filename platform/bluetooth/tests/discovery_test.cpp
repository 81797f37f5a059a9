#include "platform/bluetooth/discovery.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/bluetooth/backend.h"
#include "platform/bluetooth/testing/privatebluez.h"
#include "platform/os/clock.h"

namespace bluetooth {
namespace {

TEST(BluezDiscovery, ListsTheDevicesOfTheMockedService) {
    testing::PrivateBluez bluez;
    ASSERT_EQ(bluez.Problem(), "");
    os::ManualClock clock;  // the inquiry's ten seconds pass at once
    os::Clock* previous = os::SetClock(&clock);

    DiscoveryResult none = DiscoverDevices({});
    EXPECT_EQ(none.outcome, DiscoveryResult::Outcome::NoAdapter);
    EXPECT_EQ(none.error, "No Bluetooth adapter is present.");

    ASSERT_TRUE(bluez.AddAdapter("hci0", "survey-pc"));
    ASSERT_TRUE(bluez.AddDevice("hci0", "00:11:22:33:44:55", "HvK RX 0042"));
    ASSERT_TRUE(bluez.AddDevice("hci0", "AA:BB:CC:DD:EE:01", "Phone"));

    const auto start = clock.Monotonic();
    DiscoveryResult r = CurrentBackend().Discover({});
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::seconds(10)) << "the inquiry ran";
    ASSERT_EQ(r.outcome, DiscoveryResult::Outcome::Listed) << r.error;
    EXPECT_EQ(r.adapter.path, "/org/bluez/hci0");
    EXPECT_EQ(r.adapter.address.Text(), "00:01:02:03:04:05");
    EXPECT_EQ(r.adapter.name, "survey-pc");
    ASSERT_EQ(r.devices.size(), 2u);
    std::map<std::string, std::string> found;
    for (const auto& d : r.devices)
        found[d.address.Text()] = d.name;
    EXPECT_EQ(found["00:11:22:33:44:55"], "HvK RX 0042");
    EXPECT_EQ(found["aa:bb:cc:dd:ee:01"], "Phone");
    for (const auto& d : r.devices) {
        if (d.name == "HvK RX 0042") {
            EXPECT_EQ(d.address.record, (AddressBytes{0x55, 0x44, 0x33, 0x22, 0x11, 0x00}));
        }
    }

    std::string error;
    EXPECT_TRUE(RemoveDevice(*Address::Parse("AA:BB:CC:DD:EE:01"), &error)) << error;
    EXPECT_FALSE(RemoveDevice(*Address::Parse("AA:BB:CC:DD:EE:01"), &error));
    EXPECT_EQ(error, "The device aa:bb:cc:dd:ee:01 is not known to the Bluetooth service.");
    EXPECT_EQ(DiscoverDevices({std::chrono::milliseconds(0)}).devices.size(), 1u);
    os::SetClock(previous);
}

}  // namespace
}  // namespace bluetooth
