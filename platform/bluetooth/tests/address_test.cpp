/*
 * Checks that a Bluetooth address converts consistently between its byte orders, its number and
 * its text, and that service class identifiers take the expected GUID byte layout.
 */
#include "platform/bluetooth/address.h"

#include <gtest/gtest.h>

namespace bluetooth {
namespace {

TEST(BluetoothAddress, ConnectOrderRecordOrderAndTextAgree) {
    const uint8_t connect[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    Address a = Address::FromConnectOrder(connect);
    // The record holds the bytes in reverse: the text's last pair, 55, comes first.
    EXPECT_EQ(a.record, (AddressBytes{0x55, 0x44, 0x33, 0x22, 0x11, 0x00}));
    EXPECT_EQ(a.Text(), "00:11:22:33:44:55");
    EXPECT_EQ(a.Value(), 0x001122334455u);
    EXPECT_EQ(a.ConnectOrder(), (AddressBytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(Address::Parse("00:11:22:33:44:55"), a);
    EXPECT_EQ(Address::Parse("AA:bb:CC:dd:EE:0f")->Text(), "aa:bb:cc:dd:ee:0f");
}

TEST(BluetoothAddress, MalformedTextIsRefused) {
    // In turn: nothing, a pair too few, a digit that is not hexadecimal, wrong separators, a
    // trailing colon.
    for (const char* text : {"", "00:11:22:33:44", "00:11:22:33:44:5g", "00-11-22-33-44-55", "00:11:22:33:44:55:"})
        EXPECT_FALSE(Address::Parse(text)) << text;
}

TEST(BluetoothGuid, ServiceClassesTakeTheWindowsGuidLayout) {
    const GuidBytes serial = GuidFromShortUuid(kSerialPortService);
    // The first three GUID fields are little-endian, so 00001101 becomes 01 11 00 00 and 1000
    // becomes 00 10; the last eight bytes keep the text's order.
    const GuidBytes expected = {0x01, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
                                0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    EXPECT_EQ(serial, expected);
    EXPECT_EQ(GuidFromUuidText("00001101-0000-1000-8000-00805F9B34FB"), expected);
    // One digit short, then a wrong character where a dash belongs.
    EXPECT_FALSE(GuidFromUuidText("00001101-0000-1000-8000-00805F9B34F"));
    EXPECT_FALSE(GuidFromUuidText("00001101x0000-1000-8000-00805F9B34FB"));
}

}  // namespace
}  // namespace bluetooth
