// The configuration manager window driven through its controls, with the
// receiver side faked: its start (serial mode, the remembered port, the
// model's captions and files), the list's buttons, adding, editing and
// deleting, the three receiver operations, the Bluetooth mode with the
// known receivers and a discovery, and what closing writes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "halvork/forms/discoveryform.h"
#include "halvork/forms/formeditconfiguration.h"
#include "halvork/forms/formselectconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/namedialog.h"
#include "halvork/forms/tests/fakereceivers.h"
#include "lissomar/core/records.h"
#include "lissomar/core/settings.h"
#include "platform/os/clock.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using halvork::TFormSelectConfiguration;
using halvork::testing::FakeReceivers;

std::string Slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Spit(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

class Manager : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        folder_ = dir_.path() / "";
        env_.Set("XDG_CONFIG_HOME", (dir_.path() / "config").c_str());
        std::filesystem::create_directories(settings_);
    }
    // The window on the test's folder with fake receivers; `fake` stays the window's.
    std::unique_ptr<TFormSelectConfiguration> Open(int model, char showAbout = 0,
                                                   std::vector<std::string> ports = {})
    {
        halvork::OpenLibrary(folder_.string(), static_cast<unsigned char>(model));
        auto receivers = std::make_unique<FakeReceivers>();
        if (!ports.empty())
            receivers->ports = std::move(ports);
        fake_ = receivers.get();
        auto window = std::make_unique<TFormSelectConfiguration>(showAbout, folder_, registry_, std::move(receivers),
                                                                 bluetoothFolder_);
        EXPECT_TRUE(window->Create());
        return window;
    }
    // Answers the next message box with `button`, keeping its text.
    void AnswerBox(int button, std::string* text = nullptr)
    {
        owl::PushModalStep([button, text](owl::TWindow& box) {
            if (text) {
                *text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
                std::replace(text->begin(), text->end(), '\n', ' ');  // the box wraps long lines
            }
            dynamic_cast<owl::TDialog&>(box).PressButton(button);
        });
    }
    std::vector<std::string> Entries(TFormSelectConfiguration& w)
    {
        std::vector<std::string> out;
        for (int i = 0; i < w.ListBoxConfigurations().ItemCount(); ++i)
            out.push_back(w.ListBoxConfigurations().Item(i));
        return out;
    }
    std::string SelectedEntry(TFormSelectConfiguration& w)
    {
        const int i = w.ListBoxConfigurations().ItemIndex();
        return i < 0 ? std::string() : w.ListBoxConfigurations().Item(i);
    }
    // Adds a configuration through the editor, named `name`.
    void AddNamed(TFormSelectConfiguration& w, const std::string& name, const std::string& description = {})
    {
        owl::PushModalStep([name, description](owl::TWindow& modal) {
            auto& editor = dynamic_cast<halvork::TFormEditConfiguration&>(modal);
            editor.EditConfigurationName().SetText(name);
            editor.EditDescription().SetText(description);
            editor.ButtonOK().Click();
        });
        w.ButtonConfigurationAdd().Click();
    }

    testsupport::TempDir dir_;
    std::filesystem::path folder_;  // the program's
    const std::filesystem::path settings_ = dir_.path() / "config" / "orbelle";
    os::RegistryStore registry_ = os::RegistryStore::InMemory("");
    FakeReceivers* fake_ = nullptr;
    std::filesystem::path bluetoothFolder_ = dir_.path() / "no-bluetooth";
    ostest::ScopedEnv env_;
};

TEST_F(Manager, OpensInSerialModeWithTheModelsCaptionAndTheRememberedPort)
{
    const struct {
        int model;
        char showAbout;
        const char* setup;  // "" for no settings file
        const char* caption;
        const char* groupsFile;
        const char* selected;
    } cases[] = {
        {1, 0, "[Settings]\r\nComPort=com2\r\n", "HalvorE DX Configurations", "HvEgroups.ini", "COM2"},
        {0, 1, "", "HalvorK R/RX Configurations", "HvKgroups.ini", "COM1"},
        {2, 0, "[Settings]\r\nComPort=Hv Rover\r\n", "HalvorK R/RX Configurations", "HvKgroups.ini", "COM1"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(settings_ / "setup.ini");
        if (*c.setup)
            Spit(settings_ / "setup.ini", c.setup);
        auto w = Open(c.model, c.showAbout);
        EXPECT_EQ(w->GroupBoxConfigurations().GetWindowText(), c.caption);
        EXPECT_EQ(w->ComboBoxConnectionType().Text(), "Serial");
        EXPECT_EQ(w->LabelReceiver().Caption(), "Port:");
        EXPECT_EQ(w->CbComPortName().Text(), c.selected);
        EXPECT_FALSE(w->BitBtnBluetoothDiscovery().Enabled());
        EXPECT_EQ(w->ButtonAbout().Visible(), c.showAbout != 0);
        EXPECT_EQ(w->ButtonClose().Attr.X, c.showAbout ? 27 : 71);
        EXPECT_EQ(w->HelpButton().Attr.X, c.showAbout ? 325 : 217);
        // No configuration: Edit, Delete and Send off though a port is chosen.
        EXPECT_FALSE(w->ButtonConfigurationEdit().Enabled());
        EXPECT_FALSE(w->ButtonSendConfiguration().Enabled());
        EXPECT_TRUE(w->ButtonClearConfiguration().Enabled());
        EXPECT_FALSE(w->LabelConfigurationDescription().Visible());
        w->Destroy();
        EXPECT_TRUE(std::filesystem::exists(settings_ / c.groupsFile)) << c.model;
        EXPECT_EQ(Slurp(settings_ / "setup.ini"), std::string("[Settings]\r\nComPort=") + c.selected + "\r\n");
        std::filesystem::remove(settings_ / c.groupsFile);
    }
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The port list shows each port's device beside its number; the remembered
// port is found by its number, also when saved as a bare name or when its
// device shows under another name now.
TEST_F(Manager, TheRememberedPortIsFoundByItsNumber)
{
    const std::vector<std::string> ports = {"COM1 (/dev/ttyS0)", "COM2 (/dev/ttyUSB1)", "COM12 (/dev/ttyACM0)"};
    const struct {
        const char* saved;
        const char* selected;
    } cases[] = {
        {"COM2 (/dev/ttyUSB1)", "COM2 (/dev/ttyUSB1)"},
        {"com2", "COM2 (/dev/ttyUSB1)"},
        {"COM12 (/dev/ttyUSB0)", "COM12 (/dev/ttyACM0)"},
        {"COM1", "COM1 (/dev/ttyS0)"},
        {"COM7 (/dev/ttyUSB7)", "COM1 (/dev/ttyS0)"},
        {"Hv Rover", "COM1 (/dev/ttyS0)"},
    };
    for (const auto& c : cases) {
        Spit(settings_ / "setup.ini", std::string("[Settings]\r\nComPort=") + c.saved + "\r\n");
        auto w = Open(0, 0, ports);
        EXPECT_EQ(w->CbComPortName().Text(), c.selected) << c.saved;
        w->Destroy();
        EXPECT_EQ(Slurp(settings_ / "setup.ini"), std::string("[Settings]\r\nComPort=") + c.selected + "\r\n");
    }
}

// An installed program's folder is read-only and shared: the files of an
// older version there are copied to the user's settings folder once, and
// only that copy changes.
TEST_F(Manager, FilesOfTheProgramFolderAreTakenOverOnceAndAFailedPortSaveIsReported)
{
    const std::string groups = "[GroupStats]\r\nNumGroups=1\r\nGroup0=Old\r\n[Old]\r\n";
    Spit(folder_ / "HvKgroups.ini", groups);
    Spit(folder_ / "setup.ini", "[Settings]\r\nComPort=COM2\r\n");
    auto w = Open(0);
    EXPECT_EQ(Entries(*w), std::vector<std::string>{"Old"});
    EXPECT_EQ(w->CbComPortName().Text(), "COM2");
    w->CbComPortName().SetItemIndex(0);
    w->Destroy();
    EXPECT_EQ(Slurp(folder_ / "HvKgroups.ini"), groups);
    EXPECT_EQ(Slurp(folder_ / "setup.ini"), "[Settings]\r\nComPort=COM2\r\n");
    EXPECT_NE(Slurp(settings_ / "HvKgroups.ini").find("[Old]"), std::string::npos);
    EXPECT_EQ(Slurp(settings_ / "setup.ini"), "[Settings]\r\nComPort=COM1\r\n");

    // Taken over once: the program folder's files are not read again.
    std::filesystem::remove(settings_ / "setup.ini");
    std::filesystem::create_directory(settings_ / "setup.ini");  // cannot be written as a file
    w = Open(0);
    EXPECT_EQ(Entries(*w), std::vector<std::string>{"Old"});
    std::string said;
    AnswerBox(owl::IDOK, &said);
    w->Destroy();
    EXPECT_NE(said.find("could not be saved in " + (settings_ / "setup.ini").string()), std::string::npos) << said;
    EXPECT_NE(said.find("COM1"), std::string::npos) << said;
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(Manager, AddEditAndDeleteKeepTheListInOrder)
{
    auto w = Open(0, 1);
    AddNamed(*w, "Configuration1");
    AddNamed(*w, "configuration2", "Second one");
    EXPECT_EQ(w->MakeDefaultName(), "Configuration3");
    AddNamed(*w, "Alpha");
    EXPECT_EQ(Entries(*w), (std::vector<std::string>{"Alpha", "Configuration1", "configuration2"}));
    EXPECT_EQ(SelectedEntry(*w), "Alpha") << "the new entry is selected";
    EXPECT_TRUE(w->ButtonSendConfiguration().Enabled());

    // A cancelled Add leaves the list and the manager as they were.
    owl::PushModalStep([](owl::TWindow& m) { dynamic_cast<halvork::TFormEditConfiguration&>(m).ButtonCancel().Click(); });
    w->ButtonConfigurationAdd().Click();
    EXPECT_EQ(w->Groups().GetGroupCount(), 3);

    // The description shows with its label; an empty one shows no label.
    w->ListBoxConfigurations().SetItemIndex(2);
    w->ListBoxConfigurationsClick();
    EXPECT_EQ(w->LabelLongDesc().Caption(), "Second one");
    EXPECT_TRUE(w->LabelConfigurationDescription().Visible());
    w->ListBoxConfigurations().SetItemIndex(1);
    w->ListBoxConfigurationsClick();
    EXPECT_FALSE(w->LabelConfigurationDescription().Visible());

    // A rename changes the entry in place; the order waits for a rebuild.
    owl::PushModalStep([](owl::TWindow& m) {
        auto& editor = dynamic_cast<halvork::TFormEditConfiguration&>(m);
        EXPECT_EQ(editor.GetCaption(), "Edit HalvorK R/RX Configuration");
        EXPECT_EQ(editor.HelpContext(), 3);
        editor.EditConfigurationName().SetText("Zulu");
        editor.ButtonOK().Click();
    });
    w->ButtonConfigurationEdit().Click();
    EXPECT_EQ(Entries(*w), (std::vector<std::string>{"Alpha", "Zulu", "configuration2"}));

    // Deleting: not without OK; the last entry's deletion selects the new last.
    AnswerBox(owl::IDCANCEL);
    w->ButtonConfigurationDelete().Click();
    EXPECT_EQ(Entries(*w).size(), 3u);
    w->ListBoxConfigurations().SetItemIndex(2);
    std::string asked;
    AnswerBox(owl::IDOK, &asked);
    w->ButtonConfigurationDelete().Click();
    EXPECT_EQ(asked, "The selected configuration will be permanently deleted. Continue?");
    EXPECT_EQ(Entries(*w), (std::vector<std::string>{"Alpha", "Zulu"}));
    EXPECT_EQ(w->ListBoxConfigurations().ItemIndex(), 1);
    for (int i = 0; i < 2; ++i) {
        AnswerBox(owl::IDOK);
        w->ButtonConfigurationDelete().Click();
    }
    EXPECT_EQ(w->ListBoxConfigurations().ItemIndex(), -1);
    EXPECT_FALSE(w->ButtonConfigurationDelete().Enabled());
    EXPECT_FALSE(w->LabelConfigurationDescription().Visible());
    w->Destroy();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(Manager, ReceiverOperationsOverSerialAndDownloadNaming)
{
    auto w = Open(0);
    AddNamed(*w, "Base1");
    w->CbComPortName().SetItemIndex(2);

    std::string said;
    AnswerBox(owl::IDOK, &said);
    w->ButtonSendConfiguration().Click();
    EXPECT_EQ(said, "Configuration sent.");

    AnswerBox(owl::IDCANCEL);  // not confirmed: nothing reaches the receiver
    w->ButtonClearConfiguration().Click();
    AnswerBox(owl::IDOK);
    AnswerBox(owl::IDOK, &said);
    w->ButtonClearConfiguration().Click();
    EXPECT_EQ(said, "Configuration deleted.");

    fake_->download = [](halvork::ISGroup& g) { halvork::SetGroupName(g, "FromReceiver"); };
    owl::PushModalStep([](owl::TWindow& m) {
        auto& ask = dynamic_cast<halvork::TFormDownloadedConfigurationName&>(m);
        EXPECT_EQ(ask.EditDownloadedConfigName().Text(), "Configuration1");
        ask.EditDownloadedConfigName().SetText("Downloaded");
        ask.ButtonOk().Click();
    });
    w->ButtonReceiveConfiguration().Click();
    EXPECT_EQ(Entries(*w), (std::vector<std::string>{"Base1", "Downloaded"}));
    EXPECT_EQ(SelectedEntry(*w), "Downloaded");

    // A failed operation shows no success box; a cancelled name drops the download.
    fake_->succeed = false;
    w->ButtonSendConfiguration().Click();
    fake_->succeed = true;
    owl::PushModalStep([](owl::TWindow& m) { dynamic_cast<halvork::TFormDownloadedConfigurationName&>(m).ButtonCancel().Click(); });
    w->ButtonReceiveConfiguration().Click();
    EXPECT_EQ(Entries(*w).size(), 2u);

    EXPECT_EQ(fake_->calls, (std::vector<std::string>{"send 1 COM3 000000000000 Base1", "clear 1 COM3 000000000000",
                                                      "download COM3", "send 1 COM3 000000000000 Downloaded",
                                                      "download COM3"}));
    w->Destroy();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(Manager, BluetoothModeOffersTheKnownReceiversAndRemembersTheChoice)
{
    lissomar::KnownReceivers known;
    known.entries = {{u"Hv Base", {1, 2, 3, 4, 5, 6}}, {u"Hv Rover", {6, 5, 4, 3, 2, 1}}};
    known.selected = 1;
    lissomar::Settings(registry_).WriteDeviceList(known);
    const std::string stored = registry_.GetValue(lissomar::kSettingsKey, "BTLOADER_DEVICES")->data;

    auto w = Open(0);
    AddNamed(*w, "Rover");
    w->ComboBoxConnectionType().SetText("bluetooth");  // the box's search ignores case
    EXPECT_EQ(w->LabelReceiver().Caption(), "Receiver:");
    EXPECT_TRUE(w->BitBtnBluetoothDiscovery().Enabled());
    EXPECT_EQ(w->CbComPortName().ItemCount(), 2);
    EXPECT_EQ(w->CbComPortName().Text(), "Hv Rover");
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*w));
    EXPECT_TRUE(owl::uitest::Screenshot(*w, owl::uitest::ScreenshotPath("halvork-manager-bluetooth.png")));

    std::string said;
    AnswerBox(owl::IDOK, &said);
    w->ButtonSendConfiguration().Click();
    w->CbComPortName().SetItemIndex(0);
    w->CbComPortNameChange();
    EXPECT_EQ(w->KnownReceivers().Remembered(), 0);
    AnswerBox(owl::IDOK);
    AnswerBox(owl::IDOK);
    w->ButtonClearConfiguration().Click();
    EXPECT_EQ(fake_->calls, (std::vector<std::string>{"bind", "send 0 Hv Rover 060504030201 Rover",
                                                      "clear 0 Hv Base 010203040506"}));

    // Back to serial and to Bluetooth: the remembered receiver again.
    w->ComboBoxConnectionType().SetText("Serial");
    EXPECT_EQ(w->CbComPortName().ItemIndex(), -1) << "no port preselected";
    EXPECT_FALSE(w->ButtonClearConfiguration().Enabled());
    w->ComboBoxConnectionType().SetText("Bluetooth");
    EXPECT_EQ(w->CbComPortName().Text(), "Hv Base");

    // A discovery that cannot load the library changes nothing.
    owl::PushModalStep([](owl::TWindow& m) { dynamic_cast<vcl::TForm&>(m).SetModalResult(vcl::mrOk); });
    AnswerBox(owl::IDOK, &said);
    w->BitBtnBluetoothDiscovery().Click();
    EXPECT_EQ(said, "Could not get load Lissomar.dll");
    w->Destroy();
    // Closing does not write the list: the stored value is as it was.
    EXPECT_EQ(registry_.GetValue(lissomar::kSettingsKey, "BTLOADER_DEVICES")->data, stored);
    EXPECT_EQ(Slurp(settings_ / "setup.ini"), "[Settings]\r\nComPort=Hv Base\r\n");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}


// Rebuild with the receivers found: only names with "Hv" are taken, the
// list is written whole and the receiver box shows it, nothing selected
// when the remembered index is cleared.
TEST_F(Manager, DiscoveryRebuildsTheKnownReceivers)
{
    lissomar::KnownReceivers known;
    known.entries = {{u"Hv Old", {9, 9, 9, 9, 9, 9}}};
    lissomar::Settings(registry_).WriteDeviceList(known);
    bluetoothFolder_ = std::string(FAKE_LISSOMAR_FOLDER) + "/fake-full";
    env_.Set("HALVORK_FAKE_RESULT", "0");
    env_.Set("HALVORK_FAKE_DEVICES", "Hv New=010101010101;Headset=020202020202;Hv Two=030303030303");
    auto w = Open(1);
    w->ComboBoxConnectionType().SetText("Bluetooth");
    EXPECT_EQ(w->CbComPortName().Text(), "Hv Old");
    owl::PushModalStep([](owl::TWindow& m) {
        auto& question = dynamic_cast<halvork::TDiscoveryForm&>(m);
        question.RadioButtonRebuild().SetChecked(true);
        question.ButtonOK().Click();
    });
    w->BitBtnBluetoothDiscovery().Click();
    std::vector<std::string> names;
    for (int i = 0; i < w->CbComPortName().ItemCount(); ++i)
        names.push_back(w->CbComPortName().Item(i));
    EXPECT_EQ(names, (std::vector<std::string>{"Hv New", "Hv Two"}));
    EXPECT_EQ(w->CbComPortName().Text(), "Hv New") << "the remembered index 0";
    const auto stored = lissomar::Settings(registry_).ReadDeviceList();
    ASSERT_EQ(stored.entries.size(), 2u);
    EXPECT_EQ(stored.entries[1].address[0], 3);

    // A discovery that cannot start leaves the list as it was.
    env_.Set("HALVORK_FAKE_RESULT", "5");
    owl::PushModalStep([](owl::TWindow& m) {
        auto& question = dynamic_cast<halvork::TDiscoveryForm&>(m);
        question.RadioButtonRebuild().SetChecked(true);
        question.ButtonOK().Click();
    });
    AnswerBox(owl::IDOK);
    w->BitBtnBluetoothDiscovery().Click();
    EXPECT_EQ(w->CbComPortName().ItemCount(), 2);
    EXPECT_EQ(lissomar::Settings(registry_).ReadDeviceList().entries.size(), 2u);
    w->Destroy();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}


// Each change the user commits (OK in the editor, Add, Delete) is in the
// groups file at once, not only when the window closes; closing writes the
// same again.
TEST_F(Manager, EachCommittedChangeReachesTheGroupsFileAtOnce)
{
    const std::filesystem::path groupsFile = settings_ / "HvEgroups.ini";
    Spit(groupsFile, "[GroupStats]\r\nNumGroups=1\r\nGroup0=Old\r\n[Old]\r\nDesc=\"first\"\r\n"
                     "ElevationMask=5\r\nGroupType=0\r\n");
    auto w = Open(1);
    EXPECT_EQ(Entries(*w), std::vector<std::string>{"Old"});
    owl::PushModalStep([](owl::TWindow& m) {
        auto& editor = dynamic_cast<halvork::TFormEditConfiguration&>(m);
        EXPECT_EQ(editor.GetCaption(), "Edit HalvorE DX Configuration");
        EXPECT_EQ(editor.ComboElevMask().Text(), "5");
        editor.EditConfigurationName().SetText("Site7");
        editor.EditDescription().SetText("North pier");
        editor.ComboElevMask().SetItemIndex(3);  // 15
        editor.CheckBoxFileLogPoint().SetChecked(true);
        editor.EditFilePointName().SetText("P7");
        editor.ButtonOK().Click();
    });
    w->ButtonConfigurationEdit().Click();
    EXPECT_EQ(Entries(*w), std::vector<std::string>{"Site7"});
    std::string file = Slurp(groupsFile);
    for (const char* line : {"[GroupStats]\r\nNumGroups=1\r\nGroup0=Site7\r\n[Site7]\r\n", "Desc=\"North pier\"\r\n",
                             "ElevationMask=15\r\n", "GroupType=0\r\n", "FileLogEnabled=1\r\n",
                             "FileLogPtOnStartup=1\r\n", "FileLogPtName=P7\r\n", "Log0Message="})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    EXPECT_EQ(file.find("[Old]"), std::string::npos);

    AddNamed(*w, "Second");
    EXPECT_NE(Slurp(groupsFile).find("NumGroups=2\r\nGroup0=Site7\r\nGroup1=Second\r\n"), std::string::npos)
        << "an added configuration is kept at once";
    w->ListBoxConfigurations().SetItemIndex(0);
    AnswerBox(owl::IDOK);
    w->ButtonConfigurationDelete().Click();
    file = Slurp(groupsFile);
    EXPECT_NE(file.find("NumGroups=1\r\nGroup0=Site7\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("[Second]"), std::string::npos) << "a deletion is kept at once";
    w->Destroy();
    EXPECT_EQ(Slurp(groupsFile), file);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// A user's session with the real editor, key by key: a name typed with a
// blank (which goes at once) and a name part pasted with one (which stays),
// digits typed into the elevation mask and data rate lists; OK puts the
// configuration in the groups file before the manager closes, and the
// manager opened again shows the same values in the editor.
TEST_F(Manager, WhatIsTypedInTheEditorIsOnDiskAtOnceAndComesBack)
{
    os::ManualClock clock;  // the lists' type-ahead pause
    os::Clock* before = os::SetClock(&clock);
    const std::filesystem::path groupsFile = settings_ / "HvKgroups.ini";
    auto w = Open(0);
    wxUIActionSimulator keys;
    const auto focusOn = [](wxWindow* box) {
        if (wxWindow::FindFocus() != box)
            box->SetFocus();
        return owl::uitest::WaitUntil([&] { return wxWindow::FindFocus() == box; }, "the focus in the field");
    };
    std::string typedName;
    owl::PushModalStep([&](owl::TWindow& modal) {
        auto& editor = dynamic_cast<halvork::TFormEditConfiguration&>(modal);
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(editor));
        modal.GetHandle()->Raise();
        auto& name = editor.EditConfigurationName();
        auto* nameBox = dynamic_cast<wxTextCtrl*>(name.GetHandle());
        ASSERT_TRUE(nameBox && focusOn(nameBox));
        nameBox->SelectAll();
        keys.Char(WXK_DELETE);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return name.Text().empty(); }, "the default name to go"));
        std::string expected;
        for (const char key : std::string("site 7")) {
            if (key != ' ')
                expected += key;
            keys.Char(key);
            EXPECT_TRUE(owl::uitest::WaitUntil([&] { return name.Text() == expected && name.SelStart() == static_cast<int>(expected.size()); },
                                               "the name to read " + expected))
                << name.Text() << " caret " << name.SelStart();
        }
        typedName = name.Text();
        nameBox->WriteText(" North pier");  // as a paste puts it in
        const struct {
            vcl::TComboBox* list;
            const char* keys;
            const char* shown;
        } lists[] = {{&editor.ComboElevMask(), "15", "15"}, {&editor.ComboBoxFileLogRate(), "0.5", "0.5"}};
        for (const auto& l : lists) {
            ASSERT_TRUE(focusOn(l.list->GetHandle()));
            clock.Advance(std::chrono::seconds(2));  // a fresh start of the type-ahead
            for (const char* k = l.keys; *k; ++k)
                keys.Char(*k);
            EXPECT_TRUE(owl::uitest::WaitUntil([&] { return l.list->Text() == l.shown; },
                                               std::string("the list to show ") + l.shown))
                << l.list->Text();
        }
        EXPECT_TRUE(owl::uitest::Screenshot(editor, owl::uitest::ScreenshotPath("halvork-editor-typed-name.png")));
        editor.ButtonOK().Click();
    });
    w->ButtonConfigurationAdd().Click();
    EXPECT_EQ(typedName, "site7") << "a typed blank goes at once";
    ASSERT_EQ(Entries(*w), std::vector<std::string>{"site7 North pier"});
    const std::string file = Slurp(groupsFile);
    for (const char* line : {"Group0=site7 North pier\r\n", "[site7 North pier]\r\n", "ElevationMask=15\r\n",
                             "FileLogDataRate=0.5"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " before the manager closes\n" << file;
    w->Destroy();
    w.reset();

    w = Open(0);
    ASSERT_EQ(Entries(*w), std::vector<std::string>{"site7 North pier"});
    w->ListBoxConfigurations().SetItemIndex(0);
    std::string shownName, shownElevation, shownRate;
    owl::PushModalStep([&](owl::TWindow& modal) {
        auto& editor = dynamic_cast<halvork::TFormEditConfiguration&>(modal);
        shownName = editor.EditConfigurationName().Text();
        shownElevation = editor.ComboElevMask().Text();
        shownRate = editor.ComboBoxFileLogRate().Text();
        editor.ButtonCancel().Click();
    });
    w->ButtonConfigurationEdit().Click();
    EXPECT_EQ(shownName, "site7 North pier");
    EXPECT_EQ(shownElevation, "15");
    EXPECT_EQ(shownRate, "0.5");
    w->Destroy();
    os::SetClock(before);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace
