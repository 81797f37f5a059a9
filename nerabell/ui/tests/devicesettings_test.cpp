/*
 * Checks how a device's settings word, port and infrared name travel to the per-user registry and
 * back, and how the learnt figures are filed under the link they were measured on. The tests work
 * on one fake device in a temporary profile: they call Load and Save on it, and read or plant the
 * stored text directly to see each side alone. Load and Save share the baud and figures arguments,
 * so a test has to carry these from call to call.
 */
#include <gtest/gtest.h>

#include "nerabell/ui/devicesettings.h"
#include "nerabell/ui/tests/fakes.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace {

using nerabell::LearnedFigures;

class DeviceSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_.Set("XDG_CONFIG_HOME", dir_.path().c_str());
        device_.name = "Model X";
    }
    // Reads a value straight from the store; a missing value gives nullopt, which a stored empty
    // string does not.
    std::optional<std::string> Text(const std::string& key, const char* name)
    {
        auto v = os::UserRegistry().GetValue("Software\\TRAVEK\\Nerabell v3\\" + key, name);
        return v ? std::optional<std::string>(v->data) : std::nullopt;
    }

    testsupport::TempDir dir_;
    ostest::ScopedEnv env_;
    fakes::Device device_;
};

TEST_F(DeviceSettings, SavedSettingsAndFiguresReadBack)
{
    LearnedFigures figures;
    uint32_t baud = 0;
    nerabell::LoadDeviceSettings(&device_, figures, baud);  // a fresh profile: defaults
    EXPECT_EQ(device_.port, 1);
    EXPECT_EQ(device_.settings, 0x82A40u) << "38400, no parity, 8 data bits, 1 stop bit, serial";
    EXPECT_EQ(baud, 38400u);
    EXPECT_EQ(figures.rate, -1.0);
    EXPECT_EQ(figures.perFile, -1.0);

    device_.port = 3;
    device_.settings = 0x82A10;  // 9600 8N1, changed in the settings dialog
    figures = {9900.0, 1011.941};
    // baud still says 38400 from the load, and Save files the figures by it, not by the 9600 in
    // the new word.
    nerabell::SaveDeviceSettings(&device_, figures, baud);
    struct Value {
        const char* name;
        const char* text;
    } values[] = {{"Port", "3"},   {"Baud", "9600"},      {"DataBit", "8"},   {"Parity", "NONE"},
                  {"StopBit", "1"}, {"DeviceUsed", "COM"}, {"IrDADevice", ""}};
    for (const auto& v : values)
        EXPECT_EQ(Text("Model X", v.name), v.text) << v.name;
    // The figures belong to the link they were learnt on, with ten decimals.
    EXPECT_EQ(Text("Model X\\38400", "Byte"), "9900.0000000000");
    EXPECT_EQ(Text("Model X\\38400", "File"), "1011.9410000000");
    // Saving loads back: now the 9600 link, which has no figures yet.
    EXPECT_EQ(baud, 9600u);
    EXPECT_EQ(figures.rate, -1.0);

    figures = {9700.5, 3000};
    nerabell::SaveDeviceSettings(&device_, figures, baud);
    // Spoils port and word in memory, so that the values checked below can only come from the
    // store.
    device_.port = 9;
    device_.settings = 0;
    LearnedFigures again;
    uint32_t againBaud = 0;
    nerabell::LoadDeviceSettings(&device_, again, againBaud);
    EXPECT_EQ(device_.port, 3);
    EXPECT_EQ(device_.settings, 0x82A10u);
    EXPECT_EQ(again.rate, 9700.5);
    EXPECT_EQ(again.perFile, 3000);
}

TEST_F(DeviceSettings, MissingOrUnknownValuesTakeTheFirstAllowed)
{
    auto store = os::UserRegistry();
    const std::string key = "Software\\TRAVEK\\Nerabell v3\\Model X";
    ASSERT_TRUE(store.SetValue(key, "Baud", os::RegValue::Text("230400")));
    ASSERT_TRUE(store.SetValue(key, "DataBit", os::RegValue::Text("9")));
    ASSERT_TRUE(store.SetValue(key, "StopBit", os::RegValue::Text("2")));
    ASSERT_TRUE(store.SetValue(key, "DeviceUsed", os::RegValue::Text("com")));  // case counts
    ASSERT_TRUE(store.SetValue(key, "Port", os::RegValue::Text("260")));
    ASSERT_TRUE(store.SetValue(key + "\\230400", "Byte", os::RegValue::Text("not a number")));
    // A valid figure under the baud key: it would be read as 12.5 if the load took the wrong link,
    // so -1 below shows that it did not.
    ASSERT_TRUE(store.SetValue(key + "\\230400", "File", os::RegValue::Text("12.5")));
    device_.capability = 0x100000 | 0x180 | 0x1000 | 0xC00 | 0x40000;  // no "none" parity, 7 bits, IrDA only
    LearnedFigures figures;
    uint32_t baud = 0;
    nerabell::LoadDeviceSettings(&device_, figures, baud);
    // No Parity is stored, so the lower of the two allowed bits in 0x180 is taken, 0x80. DataBit 9
    // is unknown and falls to 0x1000, the one allowed.
    EXPECT_EQ(device_.settings, 0x100000u | 0x80 | 0x1000 | 0x400 | 0x40000);
    // Only the low byte of the port is kept: 260 is 256 + 4, so the port is 4.
    EXPECT_EQ(device_.port, 260 & 0xFF);
    EXPECT_EQ(baud, 230400u);
    // The IrDA link keeps its figures under "IrDA".
    EXPECT_EQ(figures.rate, -1.0);
    EXPECT_EQ(figures.perFile, -1.0);
}

TEST_F(DeviceSettings, FiguresOfADeviceNeverLoadedGoUnderItsOwnLink)
{
    LearnedFigures figures{5000, 10};
    // 0 stands for no link loaded yet, so Save takes the link from the device's word, here 19200.
    uint32_t baud = 0;
    device_.settings = 0x82A20;  // 19200
    nerabell::SaveDeviceSettings(&device_, figures, baud);
    EXPECT_EQ(Text("Model X\\19200", "Byte"), "5000.0000000000");
}

TEST_F(DeviceSettings, InfraredNameRefusedWordsAndNamelessDevices)
{
    device_.irda = true;
    device_.irdaName = "Receiver on IR";
    device_.settings = 0x42A10;
    LearnedFigures figures{14000, 100};
    uint32_t baud = 0;
    nerabell::SaveDeviceSettings(&device_, figures, baud);
    EXPECT_EQ(Text("Model X", "IrDADevice"), "Receiver on IR");
    EXPECT_EQ(Text("Model X", "DeviceUsed"), "IrDA");
    EXPECT_EQ(Text("Model X\\IrDA", "Byte"), "14000.0000000000");

    auto store = os::UserRegistry();
    ASSERT_TRUE(store.SetValue("Software\\TRAVEK\\Nerabell v3\\Model X", "IrDADevice",
                               os::RegValue::Text("A name far longer than twenty-one")));
    // From here the fake device turns down a new word, so 0x82A20 has to survive the load while
    // the name is still taken over.
    device_.refuseSettings = true;
    device_.settings = 0x82A20;
    nerabell::LoadDeviceSettings(&device_, figures, baud);
    EXPECT_EQ(device_.irdaName, "A name far longer tha") << "at most 21 characters are read";
    EXPECT_EQ(device_.settings, 0x82A20u) << "a refused word leaves the device as it was";

    device_.name = "";
    device_.port = 7;
    nerabell::LoadDeviceSettings(&device_, figures, baud);
    EXPECT_EQ(device_.port, 7) << "a device without a name has no settings";
    // A null device has to be accepted without a crash; nothing is checked after it.
    nerabell::LoadDeviceSettings(nullptr, figures, baud);
}

TEST_F(DeviceSettings, InfraredNameIsCutBetweenCharactersAndKeptFromSaveToSave)
{
    const std::string replaced = "\xEF\xBF\xBD";  // U+FFFD
    // The limit is 21 bytes of UTF-8, counted after bad bytes have become U+FFFD at three bytes
    // each. In the fourth case 5 + 6 + 10 bytes make 21; in the fifth, nine bad bytes would need
    // 27, so seven stay.
    const struct {
        std::string stored;
        std::string loaded;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRS\xC3\xA9", "ABCDEFGHIJKLMNOPQRS\xC3\xA9"},  // 21 bytes: whole
        {"ABCDEFGHIJKLMNOPQRST\xC3\xA9", "ABCDEFGHIJKLMNOPQRST"},         // the e-acute would be cut
        {"R\xC3\xA9" "cepteur \xE2\x82\xAC infrarouge", "R\xC3\xA9" "cepteur \xE2\x82\xAC infrar"},
        {"Name \xE9\xFF of Latin-1", "Name " + replaced + replaced + " of Latin-"},
        {std::string(9, '\xFF'), replaced + replaced + replaced + replaced + replaced + replaced + replaced},
    };
    auto store = os::UserRegistry();
    const std::string key = "Software\\TRAVEK\\Nerabell v3\\Model X";
    device_.irda = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(store.SetValue(key, "IrDADevice", os::RegValue::Text(c.stored)));
        LearnedFigures figures;
        uint32_t baud = 0;
        nerabell::LoadDeviceSettings(&device_, figures, baud);
        EXPECT_EQ(device_.irdaName, c.loaded);
        // Save loads back what it wrote, so a second round would show a name that changes a little
        // each time.
        for (int save = 0; save < 2; ++save) {
            nerabell::SaveDeviceSettings(&device_, figures, baud);
            EXPECT_EQ(Text("Model X", "IrDADevice"), c.loaded);
            EXPECT_EQ(device_.irdaName, c.loaded);
        }
    }
}

}  // namespace
