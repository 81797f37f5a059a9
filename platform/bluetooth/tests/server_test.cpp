// The server's service record and its registration with BlueZ (the mocked
// service on a private bus), and the RFCOMM server where this machine has no
// Bluetooth sockets.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/bluetooth/profile.h"
#include "platform/bluetooth/server.h"
#include "platform/bluetooth/testing/privatebluez.h"
#include "platform/os/tests/scoped_env.h"

#ifndef AF_BLUETOOTH
#error "AF_BLUETOOTH is not known"
#endif

namespace bluetooth {
namespace {

const ServiceInfo kFileTransfer{0x1106, "My Service", "My comment"};

// The XML is compared as one exact string, so the order of attributes and the spacing count too.
// Channel 12 has to appear as the two-digit 0x0c, and class 0x1106 is padded to 00001106 at the
// front of the full UUID.
TEST(ServiceRecord, NamesTheClassTheChannelAndTheTexts) {
    EXPECT_EQ(UuidText(0x1106), "00001106-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(ServiceRecordXml(kFileTransfer, 12),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><record>"
              "<attribute id=\"0x0001\"><sequence><uuid value=\"0x1106\" /></sequence></attribute>"
              "<attribute id=\"0x0004\"><sequence><sequence><uuid value=\"0x0100\" /></sequence>"
              "<sequence><uuid value=\"0x0003\" /><uint8 value=\"0x0c\" /></sequence></sequence></attribute>"
              "<attribute id=\"0x0005\"><sequence><uuid value=\"0x1002\" /></sequence></attribute>"
              "<attribute id=\"0x0100\"><text value=\"My Service\" /></attribute>"
              "<attribute id=\"0x0101\"><text value=\"My comment\" /></attribute></record>");
    // Texts cannot break out of their attribute.
    const std::string odd = ServiceRecordXml({0x1101, "a\"/><x y=\"&", "<c>"}, 1);
    // The ampersand must be escaped without touching those of the entities already written:
    // escaping the quote's entity a second time would give a text that this search does not find.
    EXPECT_NE(odd.find("<text value=\"a&quot;/&gt;&lt;x y=&quot;&amp;\" />"), std::string::npos) << odd;
    EXPECT_NE(odd.find("<text value=\"&lt;c&gt;\" />"), std::string::npos) << odd;
}

TEST(ServiceRegistration, RegistersTheRecordWithBluezAndUnregistersItAtTheEnd) {
    // Declared before the registration, so it is destroyed after it and is still there for the
    // unregistering, even when an assertion ends the test early.
    testing::PrivateBluez bluez;
    ASSERT_EQ(bluez.Problem(), "");
    std::string error;
    auto registration = ServiceRegistration::Register(kFileTransfer, 12, &error);
    ASSERT_TRUE(registration) << error;
    // Kept as a copy, because the registration is already gone when the unregistered path is
    // compared with it.
    const std::string path = registration->ObjectPath();

    const auto calls = bluez.RegisteredProfiles();
    // Ends the test unless exactly one call arrived; with an empty list, calls[0] below would not
    // exist.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, path);
    EXPECT_EQ(calls[0].uuid, "00001106-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(calls[0].options.at("Name"), "My Service");
    EXPECT_EQ(calls[0].options.at("Role"), "server");
    EXPECT_EQ(calls[0].options.at("ServiceRecord"), ServiceRecordXml(kFileTransfer, 12));
    EXPECT_EQ(calls[0].options.at("Channel"), "0");  // BlueZ's own listener goes elsewhere
    EXPECT_EQ(calls[0].options.at("AutoConnect"), "false");
    // Nothing may be unregistered while the registration lives, so the path found after the reset
    // can come from its destruction alone.
    EXPECT_TRUE(bluez.UnregisteredProfiles().empty());

    registration.reset();
    EXPECT_EQ(bluez.UnregisteredProfiles(), std::vector<std::string>{path});
}

TEST(ServiceRegistration, FailsWithAReasonWhenTheServiceCannotBeReached) {
    ostest::ScopedEnv env;
    env.Set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orbelle-test-bus");
    std::string error;
    EXPECT_FALSE(ServiceRegistration::Register(kFileTransfer, 12, &error));
    // rfind from position 0 can match at the start alone, which makes this a prefix test. The text
    // after the parenthesis is not compared, but it is printed on failure.
    EXPECT_EQ(error.rfind("The Bluetooth service cannot be reached (", 0), 0u) << error;
}

TEST(RfcommServer, WithoutBluetoothSocketsTheFirstStepFails) {
    // A negative result means that no such socket can be made here, which is the condition this
    // test needs. With a working socket the test is skipped.
    const int probe = ::socket(AF_BLUETOOTH, SOCK_STREAM, 3 /* RFCOMM */);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this machine has Bluetooth sockets: a server would wait for a real client";
    }
    // Filled in through the pointer: it has to name the socket step and carry a detail that is not
    // empty.
    ServerFailure failure;
    EXPECT_FALSE(OpenRfcommServer(kFileTransfer, &failure));
    EXPECT_EQ(failure.step, ServerStep::Socket);
    EXPECT_FALSE(failure.detail.empty());
}

}  // namespace
}  // namespace bluetooth
