// The option pages in a tabbed dialog of the test's own: what OK saves, in
// which order the sections are announced, what a failing page stops, and
// what Cancel leaves alone.

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "indep/convert/dtserv.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/options/optres.h"
#include "win/options/pagegen.h"
#include "win/options/pagetbar.h"
#include "win/options/pagetime.h"
#include "win/options/tbpics.h"
#include "win/options/startflags.h"
#include "win/options/tests/inicheck.h"
#include "win/winext/msgboxr.h"

namespace {

using namespace owl;
using owl::uitest::WaitUntil;
using owl::uitest::CutLabels;
using owl::uitest::Screenshot;
using owl::uitest::ScreenshotPath;
using owl::uitest::WaitUntilPainted;

// IDC_TABS ties the frame control in the dialog resource to the tab control that TestDialog asks
// for, so both must use the same id.
constexpr int IDD_TEST_TABS = 7100, IDD_TEST_FAILING = 7101, IDC_TABS = 101;

// Records the announcements it is sent.
class Recorder : public TWindow {
public:
    // The log is held by reference and must outlive the recorder.
    explicit Recorder(std::vector<std::string>& log, const char* who) : TWindow(nullptr), log_(log), who_(who) {}
    void Changed(const char* section, int32_t value) {
        // An entry reads window, section, value, as in "client:TIME:0", so one comparison covers
        // who was told, what, and in which order.
        log_.push_back(std::string(who_) + ":" + section + ":" + std::to_string(value));
    }
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{OnOptionsChanged(&Recorder::Changed)};
        return table.Find(*this, info) || TWindow::Find(info);
    }

private:
    std::vector<std::string>& log_;
    const char* who_;
};

// Stands in for a page that cannot write its settings. It marks itself modified as soon as it is
// set up, so OK has something to save without any input.
class FailingPage : public VOptionsSftTabsDPage {
public:
    FailingPage(TWindow* parent, const std::string& ini) : VOptionsSftTabsDPage(parent, IDD_TEST_FAILING, ini) {}
    void SetupWindow() override {
        VOptionsSftTabsDPage::SetupWindow();
        SetModified(true);
    }
    bool Save() override { return false; }
};

// Holds the General, Time and Toolbar pages, in that order, or a failing page in the place of
// Time. The order matters because the tests expect saving and announcing to follow it. When the
// failing page is used, time stays null.
class TestDialog : public VOptionsSftTabsDlg {
public:
    TestDialog(const std::string& ini, const std::string& zones, bool failing)
        : VOptionsSftTabsDlg(nullptr, IDD_TEST_TABS, ini, IDC_TABS), zones_(zones), failing_(failing) {}
    void SetupWindow() override {
        VOptionsSftTabsDlg::SetupWindow();
        // The base class has to set up first, since the tab control is fetched from it. Each tab
        // is added before a page is given to its index.
        TSftTabs* tabs = GetTabControl();
        tabs->AddTab("&General");
        tabs->SetTabPage(0, general = new VOptionsGeneralSkyvaneDPage(this, GetIniFileName()));
        tabs->AddTab(failing_ ? "Failing" : "Ti&me");
        if (failing_)
            tabs->SetTabPage(1, new FailingPage(this, GetIniFileName()));
        else
            tabs->SetTabPage(1, time = new VOptionsTimeDPage(this, GetIniFileName(), zones_));
        tabs->AddTab("&Toolbar");
        // The 200 comes back as the value of the page's announcement, "client:TOOLBAR:200".
        tabs->SetTabPage(2, toolbar = new VOptionsToolBarCustomizerDPage(this, GetIniFileName(), 200));
        ActivateTabs(0, tabs);
    }
    VOptionsGeneralSkyvaneDPage* general = nullptr;
    VOptionsTimeDPage* time = nullptr;
    VOptionsToolBarCustomizerDPage* toolbar = nullptr;

private:
    std::string zones_;
    bool failing_;
};

// Gives each test its own settings folder, a main window whose client records announcements, and a
// presenter that records message boxes. A test writes the file if it needs one, opens the dialog,
// shows tabs, presses OK or Cancel, and then inspects the file, the log and the boxes.
class OptionPages : public uitest::GuiTest {
protected:
    // Puts back the settings folder the test runner gave.
    ostest::ScopedEnv env_;
    void SetUp() override {
        GuiTest::SetUp();
        // Must come before a page or VStartupFlags looks for the user's settings, so that the
        // tests neither read nor change the real ones.
        env_.Set("XDG_CONFIG_HOME", dir.path().c_str());
        dirs->SetTransferDirectory(dir.path().c_str());
        dirs->SetProjectsDirectory(dir.path().c_str());
        TModule& module = owl::ProgramModule();
        vAddOptionsPageResources(module);
        module.AddDialog(IDD_TEST_TABS, TDialogRes{"Options", 254, 160, false, {
            {TControlKind::DefButton, IDOK, "OK", 32, 142, 50, 14},
            {TControlKind::Button, IDCANCEL, "Cancel", 102, 142, 50, 14},
            {TControlKind::Frame, IDC_TABS, "", 4, 4, 246, 134},
        }});
        module.AddDialog(IDD_TEST_FAILING, TDialogRes{"", 244, 120, false, {}});
        // Message boxes are recorded instead of shown, so none waits for a user. The former
        // presenter is kept for TearDown.
        previous_ = vSetMessageBoxPresenter(&boxes);
        frame = std::make_unique<TFrameWindow>(nullptr, "frame", client = new Recorder(log, "client"));
        frameRecorder = std::make_unique<Recorder>(log, "frame");
        // The pages send their announcements by way of this window, and the tests expect them at
        // its client.
        VOptionsSftTabsDPage::SetMainWindowOverride(frame.get());
    }
    void TearDown() override {
        // The dialog goes first, while the main window and the presenter it may use are still in
        // place.
        dialog.reset();
        VOptionsSftTabsDPage::SetMainWindowOverride(nullptr);
        // The recording presenter is a member of the fixture, so it must be unhooked before the
        // fixture is destroyed.
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }
    // The arguments choose the failing page for the second tab, and the zone file; a name that
    // does not exist tests the case without zones.
    void Open(bool failing = false, const char* zones = "TIMEZONE.DAT") {
        dialog = std::make_unique<TestDialog>(ini, (testsupport::testdataRoot() / "options" / zones).string(), failing);
        ASSERT_TRUE(dialog->Create());
        ASSERT_TRUE(WaitUntil([&] { return dialog->GetHandle()->IsShownOnScreen(); }, "the dialog shown"));
    }
    // Showing a tab is more than a view: a page that was not shown is not saved by OK, so tests
    // use this to decide which pages take part.
    void Show(int tab) { ASSERT_TRUE(dialog->GetTabControl()->SelectAsUser(tab)); }
    bool Closed() { return WaitUntil([&] { return !dialog->IsWindow(); }, "the dialog closed"); }
    // The Time page over these settings, its preview showing 2024/03/01 12:00 UTC.
    VOptionsTimeDPage& TimePageAtNoon(const std::string& settings) {
        std::ofstream(ini) << settings;
        // The settings are written first because the pages read them when they open.
        Open();
        Show(1);
        GPSTEMPS noon;
        EXPECT_TRUE(VDateTimeServer().StringToTime("2024/03/01 12:00:00", 0x11, &noon));
        // A fixed time makes the preview independent of the clock, so the tests can expect exact
        // hours.
        dialog->time->SetNow(noon);
        return *dialog->time;
    }
    std::string Get(const char* section, const char* key) { return sCrudiniGet(ini, section, key); }
    std::string Bytes() {
        // Binary mode keeps the line ends as they are in the file. A file that does not exist
        // gives an empty string.
        std::ifstream in(ini, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testsupport::TempDir dir;
    VSingletonServerT<VDirectoryServer> dirs;  // the program keeps the server alive
    std::string ini = (dir / "TRELVUN.INI").string();
    // Declared before the windows that write to it, so that it is destroyed after them.
    std::vector<std::string> log;
    Recorder* client = nullptr;
    std::unique_ptr<TFrameWindow> frame;
    std::unique_ptr<Recorder> frameRecorder;
    std::unique_ptr<TestDialog> dialog;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(OptionPages, OkRightAfterOpeningSavesTheGeneralPageAlone) {
    // NBCOLOR and DOPYAXIS are out of range on purpose. The page loads the defaults in their
    // place, and OK writes those back even though nobody edited a field.
    std::ofstream(ini) << "[GENERAL]\nNBCOLOR=17\nDOPYAXIS=30\n[TOOLBAR]\nMAIN=160,0\n";
    Open();
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Get("GENERAL", "NBCOLOR"), "256");
    EXPECT_EQ(Get("GENERAL", "DOPYAXIS"), "20");
    EXPECT_EQ(Get("GENERAL", "TOOLBAR"), "1");
    EXPECT_EQ(Get("TOOLBAR", "MAIN"), "160,0");
    EXPECT_EQ(Get("TIME", "TIMEFORMAT"), "") << "the Time page was never shown";
    EXPECT_EQ(log, (std::vector<std::string>{"client:GENERAL:0"}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(VStartupFlags().ShowWelcome());
}

TEST_F(OptionPages, ShownPagesAreSavedAndAnnouncedInTabOrder) {
    Open();
    // The tabs are shown in the order 2, 1, 0, the reverse of the expected log, so an order taken
    // from the visits would fail.
    Show(2);
    VOptionsToolBarCustomizerDPage& tb = *dialog->toolbar;
    // With no MAIN key the page starts from the default bar of 18 entries. Removing the first
    // leaves the 17 that MAIN lists below, where 1 is a separator and the final 0 ends the list.
    ASSERT_EQ(tb.Customizer()->Contents().size(), 18u);
    tb.CmRemove();  // the first button
    Show(1);
    Show(0);
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(log, (std::vector<std::string>{"client:GENERAL:0", "client:TIME:0", "client:TOOLBAR:200"}));
    EXPECT_EQ(Get("TOOLBAR", "MAIN"), "24332,24333,1,24337,1,125,194,1,132,130,1,160,161,163,164,165,162,0");
    EXPECT_EQ(Get("TIME", "TIMEFORMAT"), "UTCTIME");
    // Without any time settings the page saves its own defaults: UTC, and zone 2 with an offset of
    // 5.5 hours.
    EXPECT_EQ(Get("TIME", "TIMEZONE"), "2,5.50");
}

// Each line of the Toolbar page's lists is its command's entry with the
// picture of the command's tool-bar button (none for "Spacer"), left of the
// text column that the page's markers set; a moved command keeps its picture.
TEST_F(OptionPages, ToolbarListsShowEachCommandsPicture) {
    Open();
    Show(2);
    VOptionsToolBarCustomizerDPage& tb = *dialog->toolbar;
    VListBoxOwnerDraw& available = *tb.AvailableList();
    VListBoxOwnerDraw& contents = *tb.ContentsList();
    ASSERT_TRUE(WaitUntilPainted(contents));
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    // Gives null for a line that holds another kind of data, which checkLines tests before it uses
    // the entry.
    const auto entry = [](VListBoxOwnerDraw& list, int i) {
        return dynamic_cast<VOwnerDrawCommandData*>(list.GetData(i));
    };
    // Every line's picture; the pictures of the commands, which must differ.
    const auto checkLines = [&] {
        std::set<std::vector<uint32_t>> pictures;
        for (VListBoxOwnerDraw* list : {&available, &contents})
            for (int i = 0; i < list->GetCount(); ++i) {
                VOwnerDrawCommandData* e = entry(*list, i);
                ASSERT_TRUE(e) << i;
                EXPECT_EQ(e->GetText(), list->GetString(i));
                const TDib* picture = nullptr;
                // Separators have no picture and can occur several times, so they are left out of
                // the count.
                if (e->command == kToolbarSeparator) {
                    EXPECT_EQ(e->GetText(), "Spacer");
                    EXPECT_FALSE(e->GetDib(picture));
                    continue;
                }
                const VToolbarCommand* c = FindToolbarCommand(table, e->command);
                ASSERT_TRUE(c) << e->command;
                EXPECT_EQ(e->bitmapId, c->bitmap);
                ASSERT_TRUE(e->GetDib(picture)) << e->GetText();
                // ToolbarPicture hands out a picture of its own on each call, so the pixels are
                // compared and not the pointers.
                EXPECT_EQ(picture->Pixels(), ToolbarPicture(c->bitmap)->Pixels()) << e->GetText();
                pictures.insert(picture->Pixels());
            }
        // The set keeps equal pictures once, so two commands that looked alike, or a command
        // missing from both lists, would make it too small. The 5 are the table's separators and
        // its end entry.
        EXPECT_EQ(pictures.size(), table.size() - 5) << "every command but the separators and the end";
    };
    checkLines();
    for (VListBoxOwnerDraw* list : {&available, &contents}) {
        ASSERT_EQ(list->GetColumns().size(), 1u);
        EXPECT_GE(list->GetColumns()[0], VOwnerDraw::PictureX() + kToolbarPictureSize) << "text right of the picture";
        EXPECT_GE(list->LineHeight(), kToolbarPictureSize + 2);
    }

    // "Open project" down one line, out to the available list and back in.
    contents.SetSelIndex(1);
    // The line moves from index 1 to 2 and stays selected, which is why CmRemove below can take it
    // out without a new selection.
    tb.CmDown();
    ASSERT_EQ(entry(contents, 2)->command, 24332);
    checkLines();
    tb.CmRemove();
    // A removed command is added at the end of the available list.
    ASSERT_EQ(entry(available, available.GetCount() - 1)->command, 24332);
    checkLines();
    available.SetSelIndex(available.GetCount() - 1);
    tb.CmInsert();
    // The command returns to index 2, the place it was removed from.
    ASSERT_EQ(entry(contents, 2)->command, 24332);
    checkLines();
    EXPECT_TRUE(Screenshot(*dialog, ScreenshotPath("options-toolbar-pictures.png")));
    dialog->PressButton(IDCANCEL);
    ASSERT_TRUE(Closed());
}

TEST_F(OptionPages, AFailingPageStopsTheSavingAndIsReportedOnce) {
    Open(true);
    // Both tabs are shown so that the failing page and the one after it take part in the saving.
    Show(1);
    Show(2);
    // Gives the Toolbar page a change to save, so that the missing MAIN key below comes from the
    // stop and not from an untouched page.
    dialog->toolbar->CmRemove();
    dialog->PressButton(IDOK);
    // A failed save still closes the dialog; the message box is the only sign of it.
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Get("GENERAL", "DOPYAXIS"), "20") << "the page before the failing one keeps what it wrote";
    EXPECT_EQ(Get("TOOLBAR", "MAIN"), "") << "the page after it is not saved";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to commit changes to disk.\nThe changes will not take effect.");
}

TEST_F(OptionPages, CancelLeavesTheSettingsFileByteForByte) {
    // The comment line, the blank line, the CR LF ends and the partly filled sections are all
    // things that rewriting the file could alter.
    const std::string before = "; kept as it is\r\n[GENERAL]\r\nDOPYAXIS=7\r\n\r\n[TIME]\r\nTIMEZONE=53,-3.50\r\n";
    std::ofstream(ini, std::ios::binary) << before;
    Open();
    Show(1);
    Show(2);
    // Leaves an unsaved change on a page, so Cancel has something to discard.
    dialog->toolbar->CmRemove();
    dialog->PressButton(IDCANCEL);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(log.empty());
}

TEST_F(OptionPages, InvalidEntriesKeepTheDialogOpenWithAMessage) {
    Open();
    struct Case {
        int control;
        const char* text;
        const char* message;
    } cases[] = {
        {IDC_GEN_DOPAXIS, "26", "Input value is not between 1 and 25"},
        {IDC_GEN_ALMANACDIR, "/no/such/folder", "/no/such/folder is not a valid directory"},
    };
    for (const Case& c : cases) {
        // The valid text is put back after each case, so that the next message comes from that
        // case's field alone and the last OK can succeed.
        const std::string old = dialog->general->GetDlgItemText(c.control);
        dialog->general->SetDlgItemText(c.control, c.text);
        dialog->PressButton(IDOK);
        ASSERT_FALSE(boxes.Boxes().empty()) << c.text;
        EXPECT_EQ(boxes.Boxes().back().text, c.message);
        EXPECT_TRUE(dialog->IsWindow());
        dialog->general->SetDlgItemText(c.control, old);
    }
    // No settings file was written before Open, so an empty result means that no page was saved,
    // not even in part.
    EXPECT_EQ(Bytes(), "") << "nothing saved";
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
}

TEST_F(OptionPages, AUserOffsetIsKeptWhileGpsTimeIsShown) {
    std::ofstream(ini) << "[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=53,-3.50\nDAYLIGHT=1\n";
    Open();
    Show(1);
    VOptionsTimeDPage& page = *dialog->time;
    // The file has no ZONEKIND, yet zone 53 with -3.50 opens as a user offset, with the list of
    // zones disabled.
    EXPECT_EQ(page.GetDlgItemText(IDC_TIME_OFFSET), "-3.50");
    auto* user = dynamic_cast<TCheckBox*>(page.ChildWithId(IDC_TIME_USER));
    auto* zones = page.ChildWithId(IDC_TIME_ZONES);
    ASSERT_TRUE(user && zones);
    EXPECT_EQ(user->GetCheck(), TCheckBox::BF_CHECKED);
    EXPECT_FALSE(zones->IsWindowEnabled());

    auto* format = dynamic_cast<TComboBox*>(page.ChildWithId(IDC_TIME_FORMAT));
    format->SetSelIndex(0);
    // The selection was set from code, so the test calls the page's handler itself to bring the
    // other controls up to date.
    page.FormatOrZoneChanged();
    EXPECT_FALSE(user->IsWindowEnabled()) << "no zone kind offered with GPS time";
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
    // The control is disabled while GPS time is chosen, but its state is still saved, so a later
    // change back to local time finds the offset again.
    EXPECT_EQ(Get("TIME", "TIMEZONE"), "53,-3.50");
    EXPECT_EQ(Get("TIME", "ZONEKIND"), "USER");
    EXPECT_EQ(Get("TIME", "TIMEFORMAT"), "GPSTIME");
}

TEST_F(OptionPages, StandardZonePreviewTakesTheDaylightHourTheFileDoesNot) {
    VOptionsTimeDPage& page = TimePageAtNoon("[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=2,5.50\nDAYLIGHT=1\n");
    // 12:00 UTC plus 5:30 for the zone plus one hour of daylight time gives 18:30.
    EXPECT_NE(page.GetDlgItemText(IDC_TIME_PREVIEW).find("18:30:00"), std::string::npos)
        << page.GetDlgItemText(IDC_TIME_PREVIEW);
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
    // The daylight hour stays in its own key. Were it added to the offset here, the file would say
    // 6.50 and the hour would count twice at the next load.
    EXPECT_EQ(Get("TIME", "TIMEZONE"), "2,5.50");
    EXPECT_EQ(Get("TIME", "DAYLIGHT"), "1");
    EXPECT_EQ(Get("TIME", "ZONENAME"), "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi");
}

// The preview follows the user offset as it is typed, with the focus left
// where it is, and the box is wide enough for the longest offset.
TEST_F(OptionPages, PreviewFollowsTheUserOffsetAsItIsTyped) {
    VOptionsTimeDPage& page = TimePageAtNoon("[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=53,0.00\nZONEKIND=USER\n");
    auto* box = dynamic_cast<wxTextCtrl*>(page.GetDlgItem(IDC_TIME_OFFSET));
    ASSERT_TRUE(box && box->IsEnabled());
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"+", "12:00:00"}, {"+2", "14:00:00"}, {"+2.5", "14:30:00"}, {"-11.50", "00:30:00"}};
    // Each text is a stage a user passes through or ends with. A sign alone counts as no offset,
    // so "+" shows 12:00; "+2.5" adds two and a half hours for 14:30; "-11.50" takes 12:00 back to
    // 00:30.
    for (const auto& c : cases) {
        box->SetValue(c.typed);  // as a keystroke does: the edit announces the change
        EXPECT_NE(page.GetDlgItemText(IDC_TIME_PREVIEW).find(c.shown), std::string::npos)
            << c.typed << ": " << page.GetDlgItemText(IDC_TIME_PREVIEW);
    }
    // The page must leave the typed text alone: reformatting it at each change would disturb the
    // user in the middle of a number.
    EXPECT_EQ(page.GetDlgItemText(IDC_TIME_OFFSET), "-11.50");
    // GTK's entry keeps some ten pixels on either side of the text.
    EXPECT_GE(box->GetClientSize().x - 20, box->GetTextExtent("-11.50").x) << "the widest offset shows whole";
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Get("TIME", "TIMEZONE"), "53,-11.50");
}

TEST_F(OptionPages, WithoutTheZoneFileOnlyAUserOffsetIsOffered) {
    std::ofstream(ini) << "[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=1,2.00\n";
    // The file name leads to no zone file, so the page has to report it and do without the list.
    Open(false, "NOSUCH.DAT");
    Show(1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Time Customizer");
    EXPECT_NE(boxes.Boxes()[0].text.find("Cannot find timezone file "), std::string::npos);
    VOptionsTimeDPage& page = *dialog->time;
    EXPECT_EQ(dynamic_cast<TCheckBox*>(page.ChildWithId(IDC_TIME_USER))->GetCheck(), TCheckBox::BF_CHECKED);
    EXPECT_FALSE(page.ChildWithId(IDC_TIME_STANDARD)->IsWindowEnabled());
    // The 2.00 hours saved with zone 1 are carried over as the user offset, so the setting is not
    // lost with the zone file.
    EXPECT_EQ(page.GetDlgItemText(IDC_TIME_OFFSET), "2.00");
    dialog->PressButton(IDCANCEL);
    ASSERT_TRUE(Closed());
}

}  // namespace

// Every label of the three pages shows whole ("Standard" was cut to "Standa").
TEST_F(OptionPages, EveryLabelShowsWhole) {
    Open();
    for (int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        Show(tab);
        // The three pages have different types, and the conditional operator needs one common
        // pointer type, hence the casts.
        TWindow* page = tab == 0 ? static_cast<TWindow*>(dialog->general)
                        : tab == 1 ? static_cast<TWindow*>(dialog->time)
                                   : static_cast<TWindow*>(dialog->toolbar);
        // The labels are measured and the picture taken after painting, when the page has its
        // final layout.
        ASSERT_TRUE(WaitUntilPainted(*page));
        EXPECT_EQ(CutLabels(*page), std::vector<std::string>{});
        EXPECT_TRUE(Screenshot(*dialog, ScreenshotPath("options-page-" + std::to_string(tab) + ".png")));
    }
}
