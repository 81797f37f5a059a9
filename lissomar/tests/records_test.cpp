/*
 * Checks the list of known receivers and the settings that keep it. A list is built through
 * AddKnownReceiver, encoded to a block of fixed size and decoded again, with the byte offsets
 * checked directly because stored blocks depend on them. Damaged blocks go straight to the
 * decoder. The last test writes through Settings and reads the raw values from the store beneath
 * it.
 */
#include "lissomar/core/records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "classlib/base/bytefield.h"
#include "lissomar/core/settings.h"

namespace lissomar {
namespace {

// Builds a discovery entry from a name and an address in record order, least significant byte
// first. The entry starts zeroed, so it has no services.
BtDeviceEntry Device(std::u16string name, std::array<uint8_t, 6> address) {
    BtDeviceEntry e{};
    CopyText(e.name, std::size(e.name), name);
    std::memcpy(e.address, address.data(), 6);
    return e;
}

TEST(KnownReceivers, StoredBlockHasTheLittleEndianLayout) {
    KnownReceivers list;
    list.selected = 1;
    ASSERT_TRUE(list.AddKnownReceiver(Device(u"HvK RX", {0x55, 0x44, 0x33, 0x22, 0x11, 0x00})));
    ASSERT_TRUE(list.AddKnownReceiver(Device(u"HvE DX \u00e9", {1, 2, 3, 4, 5, 6})));
    const std::string bytes = EncodeKnownReceivers(list);
    // The block has one size however many entries are used. After the two 4-byte numbers, 17672
    // bytes remain: room for 131 records of 134 bytes, with 118 left over.
    ASSERT_EQ(bytes.size(), 17680u);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(bytefield::GetLE<int32_t>(p), 2);
    EXPECT_EQ(bytefield::GetLE<int32_t>(p + 4), 1);
    EXPECT_EQ(bytefield::GetLE<uint16_t>(p + 8), u'H');
    EXPECT_EQ(bytefield::GetLE<uint16_t>(p + 8 + 2 * 6), 0) << "zero-terminated";
    // A record is a name field of 64 two-byte units, 128 bytes, and then the 6-byte address. The
    // second record therefore starts at 8 + 134.
    EXPECT_EQ(std::memcmp(p + 8 + 128, "\x55\x44\x33\x22\x11\x00", 6), 0);
    EXPECT_EQ(bytefield::GetLE<uint16_t>(p + 8 + 134 + 2 * 7), 0xE9u);

    KnownReceivers back = DecodeKnownReceivers(bytes);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[1].name, u"HvE DX \u00e9");
    EXPECT_EQ(back.selected, 1);
    EXPECT_EQ(back.FindKnownReceiverByName(u"HvK RX"), 0);
    EXPECT_EQ(back.FindKnownReceiverByName(u"hvk rx"), -1) << "names match exactly";
}

TEST(KnownReceivers, MergeKeepsAddressesUniqueAndBoundsEveryCopy) {
    KnownReceivers list;
    ASSERT_TRUE(list.AddKnownReceiver(Device(u"HvK RX old", {1, 1, 1, 1, 1, 1})));
    EXPECT_FALSE(list.AddKnownReceiver(Device(u"HvK RX renamed", {1, 1, 1, 1, 1, 1})));
    EXPECT_EQ(list.entries[0].name, u"HvK RX old") << "a known address keeps its stored name";

    const std::u16string longName(254, u'x');
    ASSERT_TRUE(list.AddKnownReceiver(Device(longName, {2, 2, 2, 2, 2, 2})));
    // The 64-unit field keeps one unit for the closing zero, so a name of 254 characters is cut to
    // 63.
    EXPECT_EQ(list.entries[1].name.size(), 63u);
    // The loop starts with two entries and adds 129, so i runs from 2 to 130 and cannot wrap. The
    // last byte 9 keeps these addresses apart from the two already stored.
    for (uint8_t i = 2; list.entries.size() < 131; ++i)
        ASSERT_TRUE(list.AddKnownReceiver(Device(u"Hv", {i, 0, 0, 0, 0, 9})));
    EXPECT_FALSE(list.AddKnownReceiver(Device(u"Hv 132nd", {7, 7, 7, 7, 7, 7}))) << "131 fit, no more";
    EXPECT_EQ(DecodeKnownReceivers(EncodeKnownReceivers(list)).entries.size(), 131u);
}

TEST(KnownReceivers, DamagedStoredValuesReadWithinTheBlock) {
    struct Case {
        const char* what;
        // The lengths are given because the bytes contain zeros. A block of just the count 2 still
        // yields two entries, what is missing being read as zeros. The count F4 01 is 500 and is
        // held to 131; FF FF FF FF is -1 and gives none. The names filled with 'A' have no closing
        // zero and must stop at 63.
        std::string bytes;
        size_t entries;
    } cases[] = {
        {"missing", "", 0},
        {"short", std::string("\x02\0\0\0", 4), 2},
        {"count too large", std::string("\xF4\x01\0\0", 4) + std::string(17676, 'A'), 131},
        {"negative count", std::string("\xFF\xFF\xFF\xFF", 4), 0},
    };
    for (const auto& c : cases) {
        KnownReceivers list = DecodeKnownReceivers(c.bytes);
        EXPECT_EQ(list.entries.size(), c.entries) << c.what;
        for (const auto& e : list.entries)
            EXPECT_LE(e.name.size(), 63u) << c.what;
    }
}

TEST(LissomarSettings, ValuesLiveUnderTheDownloadKey) {
    os::RegistryStore store = os::RegistryStore::InMemory("");
    Settings settings(store);
    // With nothing stored yet, the list reads as empty with selection 0 instead of failing.
    EXPECT_EQ(settings.ReadDeviceList().entries.size(), 0u);
    EXPECT_EQ(settings.ReadDeviceList().selected, 0);
    EXPECT_FALSE(settings.ReadConnectMode());
    EXPECT_FALSE(settings.ReadComPortSetting());

    KnownReceivers list;
    list.AddKnownReceiver(Device(u"HvK RX", {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(settings.WriteDeviceList(list));
    ASSERT_TRUE(settings.WriteConnectMode(1));
    ASSERT_TRUE(settings.WriteComPortSetting("COM3"));
    auto raw = store.GetValue(kSettingsKey, "BTLOADER_DEVICES");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, os::RegType::Binary);
    // One receiver still takes the full block.
    EXPECT_EQ(raw->data.size(), 17680u);
    EXPECT_EQ(store.GetValue(kSettingsKey, "ConnectMode")->data, std::string(1, '\1'));
    // A new Settings object on the same store must find the values, which shows that they were
    // written through and not merely kept in the first object.
    EXPECT_EQ(Settings(store).ReadDeviceList().entries.at(0).name, u"HvK RX");
    EXPECT_EQ(Settings(store).ReadComPortSetting(), "COM3");
}

}  // namespace
}  // namespace lissomar
