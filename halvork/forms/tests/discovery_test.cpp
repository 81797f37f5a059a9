// The known receivers and the Bluetooth discovery: the shared block read
// and written whole, the merge rules of a discovery, and the library loaded
// by name with each of its failures told in an error box.

#include <algorithm>
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "halvork/forms/discoveryform.h"
#include "halvork/forms/knownreceivers.h"
#include "lissomar/core/records.h"
#include "lissomar/core/settings.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using halvork::KnownReceiverList;
using Address = std::array<uint8_t, 6>;

// Builds a list as the settings store it. `selected` is not checked against the entries, so a test
// can store an index beyond the end.
lissomar::KnownReceivers Stored(std::initializer_list<std::pair<std::u16string, Address>> entries, int selected)
{
    lissomar::KnownReceivers list;
    for (const auto& [name, address] : entries)
        list.entries.push_back({name, address});
    list.selected = selected;
    return list;
}

// Appends at the record's count and moves it on. Nothing here checks the capacity, so callers must
// add no more than kMaxDiscovered devices.
void AddDevice(lissomar::BtDiscoveryRecord& record, const std::u16string& name, Address address)
{
    lissomar::BtDeviceEntry& d = record.devices[record.count++];
    lissomar::CopyText(d.name, std::size(d.name), name);
    std::copy(address.begin(), address.end(), d.address);
}

// Gives the names in list order, so a comparison also checks where a merge puts new receivers.
std::vector<std::string> Names(const KnownReceiverList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Name(i));
    return out;
}

// The three addresses differ in all six bytes, so none can pass for another by a partial match.
constexpr Address kA{1, 2, 3, 4, 5, 6}, kB{0x11, 0x12, 0x13, 0x14, 0x15, 0x16}, kC{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};

TEST(KnownReceivers, MergeRulesOfADiscovery)
{
    auto record = std::make_unique<lissomar::BtDiscoveryRecord>();
    AddDevice(*record, u"Renamed Hv1", kA);  // known address: keeps its stored name
    AddDevice(*record, u"Hv2", kB);
    AddDevice(*record, u"Phone", kC);  // no "Hv"
    AddDevice(*record, u"", {9, 9, 9, 9, 9, 9});
    AddDevice(*record, u"hv lower", {8, 8, 8, 8, 8, 8});  // the letters' case counts

    // Without a rebuild the stored Hv1 and Hv0 stay, kA is already known and only Hv2 is appended;
    // the remembered index stays 1. A rebuild starts from nothing, so kA comes in under its new
    // name, Hv0 is gone and the index returns to 0. Phone, the empty name and "hv lower" fail the
    // "Hv" test both times.
    const struct {
        bool rebuild;
        std::vector<std::string> names;
        int remembered;
    } cases[] = {{false, {"Hv1", "Hv0", "Hv2"}, 1}, {true, {"Renamed Hv1", "Hv2"}, 0}};
    for (const auto& c : cases) {
        auto store = os::RegistryStore::InMemory("");
        lissomar::Settings(store).WriteDeviceList(Stored({{u"Hv1", kA}}, 0));
        KnownReceiverList list(store);
        ASSERT_TRUE(list.LoadKnownReceivers());
        // Set to 1 while only one receiver is loaded, so that keeping it and resetting it to 0 can
        // be told apart.
        list.SetRemembered(1);
        // The download library added a receiver after the window read the list.
        lissomar::Settings(store).WriteDeviceList(Stored({{u"Hv1", kA}, {u"Hv0", {7, 7, 7, 7, 7, 7}}}, 0));
        // The list in memory still lacks Hv0. It can appear in the result only if the merge reads
        // the store again, which keeps a receiver added meanwhile from being lost at the save.
        list.MergeDiscovery(*record, c.rebuild);
        EXPECT_EQ(Names(list), c.names) << c.rebuild;
        EXPECT_EQ(list.Remembered(), c.remembered) << c.rebuild;
        ASSERT_TRUE(list.SaveKnownReceivers());
        const auto raw = store.GetValue(lissomar::kSettingsKey, "BTLOADER_DEVICES");
        ASSERT_TRUE(raw);
        // The block has the same size for three entries as for two: it is written whole, not cut
        // to the entries in use.
        EXPECT_EQ(raw->data.size(), 17680u);
        EXPECT_EQ(static_cast<int>(lissomar::DecodeKnownReceivers(raw->data).entries.size()), list.Count());
    }

    // A rebuild that finds nothing empties the list and writes a count of 0.
    auto store = os::RegistryStore::InMemory("");
    lissomar::Settings(store).WriteDeviceList(Stored({{u"Hv1", kA}}, 0));
    KnownReceiverList list(store);
    list.LoadKnownReceivers();
    list.MergeDiscovery(lissomar::BtDiscoveryRecord{}, true);
    list.SaveKnownReceivers();
    EXPECT_EQ(lissomar::Settings(store).ReadDeviceList().entries.size(), 0u);
    // Checks the stored bytes as well, so that a block really written with zeros is seen, not just
    // a list that reads back empty.
    EXPECT_EQ(store.GetValue(lissomar::kSettingsKey, "BTLOADER_DEVICES")->data.substr(0, 8), std::string(8, '\0'));
}

TEST(KnownReceivers, DamagedDiscoveryCountAndLongNames)
{
    auto record = std::make_unique<lissomar::BtDiscoveryRecord>();
    // The first address byte is the loop index, which keeps the addresses distinct (up to 256 of
    // them), so no device is dropped as already known. The names are 102 characters long.
    for (int i = 0; i < lissomar::kMaxDiscovered; ++i)
        AddDevice(*record, u"Hv" + std::u16string(100, u'x'), {uint8_t(i), 1, 1, 1, 1, 1});
    record->count = 100000;  // read no further than the record's entries
    KnownReceiverList list(os::RegistryStore::InMemory(""));
    list.MergeDiscovery(*record, true);
    EXPECT_EQ(list.Count(), lissomar::kMaxDiscovered);
    // The 102 characters come back as 63.
    EXPECT_EQ(list.Name(0).size(), 63u) << "cut to its field";
}

TEST(KnownReceivers, AddressByNameTakesTheFirstEqualName)
{
    auto store = os::RegistryStore::InMemory("");
    lissomar::Settings(store).WriteDeviceList(Stored({{u"Hv A", kA}, {u"Hv B", kB}, {u"Hv A", kC}}, 5));
    KnownReceiverList list(store);
    list.LoadKnownReceivers();
    // Names must match whole and in the same case: "hv a" and the mere beginning "Hv" find
    // nothing, and `out` is then still all zeros. "Hv A" is stored twice and gives kA, the earlier
    // one.
    const struct {
        const char* name;
        bool found;
        Address address;
    } cases[] = {{"Hv A", true, kA}, {"Hv B", true, kB}, {"hv a", false, {}}, {"Hv", false, {}}};
    for (const auto& c : cases) {
        Address out{};
        EXPECT_EQ(list.GetBluetoothAddressFromName(c.name, out), c.found) << c.name;
        EXPECT_EQ(out, c.address) << c.name;
    }
    EXPECT_EQ(list.Remembered(), 5) << "kept as stored, even beyond the list";
    // The second "Hv A" cannot be reached by its name, but its address still counts as known, so a
    // discovery would not add it again.
    EXPECT_TRUE(list.FindKnownAddress(kC.data()));
}

// The fake library takes its finds and its result from environment variables, which the tests set
// through env_ before they run a discovery.
class Discovery : public owl::uitest::GuiTest {
protected:
    // Answers the next message box with OK, keeping its text and caption.
    void AnswerBox(std::string* text, std::string* caption)
    {
        // The step must be queued before the call that opens the box, since that call returns only
        // after the box is closed. Both strings must live until then.
        owl::PushModalStep([text, caption](owl::TWindow& box) {
            *text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            std::replace(text->begin(), text->end(), '\n', ' ');  // the box wraps long lines
            *caption = box.GetCaption();
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
    }
    ostest::ScopedEnv env_;
};

TEST_F(Discovery, LoadsTheLibraryByNameAndTellsEachFailure)
{
    const std::string fakes = FAKE_LISSOMAR_FOLDER;
    // Each case gets one step further than the one before: no library, no dialog function, no
    // discovery function, and last a complete library whose discovery returns 1.
    const struct {
        std::string folder;
        const char* result;
        const char* message;
    } cases[] = {
        {fakes + "/none", "0", "Could not get load Lissomar.dll"},
        {fakes + "/fake-nodialog", "0", "Could not get function from Lissomar.dll"},
        {fakes + "/fake-nodiscovery", "0", "Could not get function 'VORI_DeviceDiscovery' from Lissomar.dll"},
        {fakes + "/fake-full", "1",
         "There was a problem communicating with the Bluetooth dongle. Please ensure the USB dongle is connected."},
    };
    for (const auto& c : cases) {
        env_.Set("HALVORK_FAKE_RESULT", c.result);
        std::string text, caption;
        AnswerBox(&text, &caption);
        auto record = std::make_unique<lissomar::BtDiscoveryRecord>();
        EXPECT_FALSE(halvork::RunDeviceDiscovery(nullptr, c.folder, *record)) << c.folder;
        EXPECT_EQ(text, c.message);
        EXPECT_EQ(caption, "Error");
    }

    env_.Set("HALVORK_FAKE_RESULT", "0");
    env_.Set("HALVORK_FAKE_DEVICES", "Hv Rover=010203040506;Laptop=0a0b0c0d0e0f");
    auto record = std::make_unique<lissomar::BtDiscoveryRecord>();
    // The fake appends at the record's count. Had the 7 been left in place, the two devices would
    // land behind seven blank entries and the count would be 9.
    record->count = 7;  // cleared before the call
    ASSERT_TRUE(halvork::RunDeviceDiscovery(nullptr, fakes + "/fake-full", *record));
    ASSERT_EQ(record->count, 2);
    EXPECT_EQ(lissomar::FieldText(record->devices[0].name, 255), u"Hv Rover");
    // Laptop is in the record although its name lacks "Hv": the discovery reports what it finds,
    // and the choice by name belongs to the merge.
    EXPECT_EQ(record->devices[1].address[5], 0x0f);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(Discovery, QuestionFormGivesRebuildOrCancel)
{
    // The last case chooses a rebuild and then cancels: GetRebuild must still say false, so a
    // caller who looks at it alone does not empty the list.
    const struct {
        bool chooseRebuild;
        bool pressOk;
        int result;
        bool rebuild;
        bool cancelled;
    } cases[] = {{false, true, vcl::mrOk, false, false},
                 {true, true, vcl::mrOk, true, false},
                 {true, false, vcl::mrCancel, false, true}};
    for (const auto& c : cases) {
        halvork::TDiscoveryForm form;
        // Queued first, because ShowModal below does not return until the step has closed the
        // form.
        owl::PushModalStep([&](owl::TWindow&) {
            ASSERT_TRUE(owl::uitest::WaitUntilPainted(form));
            EXPECT_TRUE(form.RadioButtonAddNew().Checked()) << "chosen at start";
            if (!c.pressOk && !c.chooseRebuild)
                return;
            EXPECT_TRUE(owl::uitest::Screenshot(form, owl::uitest::ScreenshotPath("halvork-discovery.png")));
            EXPECT_EQ(owl::uitest::CutLabels(form), std::vector<std::string>{});
            if (c.chooseRebuild)
                form.RadioButtonRebuild().SetChecked(true);
            (c.pressOk ? form.ButtonOK() : form.ButtonCancel()).Click();
        });
        EXPECT_EQ(form.ShowModal(), c.result);
        EXPECT_EQ(form.GetRebuild(), c.rebuild);
        EXPECT_EQ(form.GetCancel(), c.cancelled);
    }
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace
