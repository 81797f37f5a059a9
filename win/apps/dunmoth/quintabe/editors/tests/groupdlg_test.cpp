// The configuration dialogs as a user drives them: the list of
// configurations, the options dialog with its three pages, the log pickers.
// What they save is read back from the store.

#include "win/apps/dunmoth/quintabe/editors/groupdlg.h"

#include <gtest/gtest.h>

#include "platform/os/tests/scoped_env.h"
#include "platform/ui/controls.h"
#include "platform/ui/modalscript.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/apps/dunmoth/quintabe/editors/cfgopt.h"
#include "win/apps/dunmoth/quintabe/editors/cfgpages.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/logpick.h"
#include "win/apps/dunmoth/quintabe/editors/scheddlg.h"
#include "win/apps/dunmoth/quintabe/editors/tests/editorfixture.h"
#include "win/winext/regist.h"

namespace {

using namespace owl;
using owl::uitest::WaitUntil;
using owl::uitest::WaitUntilPainted;

// Modal dialogs are driven by steps: PushModalStep queues a function that is run on the next modal
// dialog, so it has to be called before the line that opens that dialog. Dialogs made by Options
// have no modal loop and are driven directly.
class GroupDialogs : public EditorTest {
protected:
    // The options dialog, made without a modal loop.
    std::unique_ptr<VOptionsLogGroupDlg> Options(const std::string& name, bool readOnly = false) {
        auto dialog = std::make_unique<VOptionsLogGroupDlg>(nullptr, *store_, name, readOnly);
        // ASSERT cannot be used in a function that returns a value, so a failure here is recorded
        // and the test goes on with the dialog.
        EXPECT_TRUE(dialog->Create());
        EXPECT_TRUE(WaitUntilPainted(*dialog));
        return dialog;
    }
    // Picks logs by their rows in the log list the Logs page opens.
    void AddLogs(VOptionsLogGroupDlg& dialog, std::vector<int> rows) {
        // CmAdd returns only after the log list has closed, so the step that closes it is queued
        // first. A click in column 0 toggles the check: a row whose log is already on the page
        // would be unchecked and its log dropped.
        PushModalStep([rows](TWindow& w) {
            auto& list = dynamic_cast<TDialogLogList&>(w);
            for (int row : rows)
                list.Table()->ClickCell(row, 0);
            list.PressButton(IDC_LOGLIST_OK);
        });
        dialog.LogsPage()->CmAdd();
    }
    // A failed ASSERT leaves this helper only; the calling test goes on.
    void ShowTab(VOptionsLogGroupDlg& dialog, int tab) { ASSERT_TRUE(dialog.GetTabControl()->SelectAsUser(tab)); }
    void Ok(VOptionsLogGroupDlg& dialog) { dialog.PressButton(IDOK); }
    // Reads the registry rather than a dialog, so the tests see what has really been written.
    int ConfigType() { return PRegistryHelper(registry_, "Software\\Travek\\Orbelle").GetDWord("ConfigType"); }
};

// The brief's whole road: a new configuration made through the list, the
// options dialog, the log pickers and the Position page, found in the store.
TEST_F(GroupDialogs, ANewConfigurationMadeThroughTheDialogsIsInTheStore) {
    // Type 0 speaks the plain dialect; the 12 rows expected in the log list below depend on it.
    SetConfigType(0);
    store_->EnsureDefaultGroups();
    TDialogQuintabeGroup groups(nullptr, 0, *store_, registry_);
    ASSERT_TRUE(groups.Create());
    ASSERT_TRUE(WaitUntilPainted(groups));
    EXPECT_EQ(groups.List()->GetCount(), 6);
    Shot(groups, "loggroups.png");

    // CmNew runs the options dialog modally, so all the work on it happens in this step. The steps
    // for the inner dialogs are queued from inside, each before the call that opens its dialog;
    // queued earlier, they could meet the wrong window, and the casts would throw.
    PushModalStep([&](TWindow& w) {
        auto& options = dynamic_cast<VOptionsLogGroupDlg&>(w);
        ASSERT_TRUE(WaitUntilPainted(options));
        EXPECT_EQ(options.NameEdit()->GetText().substr(0, 6), "Config");
        options.NameEdit()->SetText("Base1");
        PushModalStep([&](TWindow& l) {
            auto& list = dynamic_cast<TDialogLogList&>(l);
            ASSERT_TRUE(WaitUntilPainted(list));
            EXPECT_EQ(list.Table()->GetCount(), 12);
            for (int row : {6, 7})  // RTCAOBS, RTCAREF
                list.Table()->ClickCell(row, 0);
            list.Table()->ClickCell(8, 1);  // a description cell checks nothing
            Shot(list, "loglist.png");
            list.PressButton(IDC_LOGLIST_OK);
        });
        options.LogsPage()->CmAdd();
        VSftTreeTable& table = *options.LogsPage()->Table();
        ASSERT_EQ(table.GetCount(), 2);
        // A log just picked arrives with an output already set, here COM2 once a second. The
        // pickers below start from these values.
        EXPECT_EQ(table.GetColumnText(0, 0), "RTCAOBS");
        EXPECT_EQ(table.GetColumnText(0, 1), "COM2");
        EXPECT_EQ(table.GetColumnText(0, 2), "ONTIME 1");

        PushModalStep([&](TWindow& p) {
            auto& port = dynamic_cast<TDlgPopPort&>(p);
            ASSERT_TRUE(WaitUntilPainted(port));
            EXPECT_TRUE(port.IsDlgButtonChecked(IDC_POPPORT_COM2));
            Click(port, IDC_POPPORT_CARD);
            port.PressButton(IDC_POPPORT_OK);
        });
        // A click in column 1 opens the destination picker and one in column 2 the interval
        // picker. Each click returns after its queued step has closed the picker, so the cells can
        // be read straight away.
        table.ClickCell(0, 1);
        PushModalStep([&](TWindow& t) {
            auto& trigger = dynamic_cast<TDlgPopTrigger&>(t);
            ASSERT_TRUE(WaitUntilPainted(trigger));
            EXPECT_EQ(trigger.GetWindowText(), "Interval Detail - RTCAOBS");
            EXPECT_EQ(trigger.Period()->GetText(), "1");
            trigger.Period()->SetText("5");
            Shot(trigger, "interval.png");
            trigger.PressButton(IDC_POPTRIGGER_OK);
        });
        table.ClickCell(0, 2);
        EXPECT_EQ(table.GetColumnText(0, 1), "Data Card");
        EXPECT_EQ(table.GetColumnText(0, 2), "ONTIME 5");
        Shot(options, "options-logs.png");

        ShowTab(options, VOptionsLogGroupDlg::kPositionTab);
        TPagePositionDetail& position = *options.PositionPage();
        Click(position, IDC_POS_KNOWN);
        // 33 degrees 30 minutes with the second hemisphere entry is stored as -(33 + 30/60) =
        // -33.5. The longitude's hemisphere is not touched, and 151 stays positive.
        position.SetDlgItemText(IDC_POS_LATDEG, "33");
        position.SetDlgItemText(IDC_POS_LATMIN, "30");
        dynamic_cast<TComboBox*>(position.ChildWithId(IDC_POS_LATHEMI))->SetSelIndex(1);
        position.SetDlgItemText(IDC_POS_LONDEG, "151");
        position.SetDlgItemText(IDC_POS_HEIGHT, "58.25");
        Shot(options, "options-position.png");
        ShowTab(options, VOptionsLogGroupDlg::kPointTab);
        TPageSiteDetail& site = *options.SitePage();
        Click(site, IDC_SITE_INCLUDE);
        site.SetDlgItemText(IDC_SITE_MODEL, "AX1202");
        Shot(options, "options-point.png");
        options.PressButton(IDOK);
    });
    groups.CmNew();
    // RTCAOBS is refused without a position, so an empty list here also shows that the choice on
    // the Position page reached the check made on OK.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_GE(groups.List()->FindExactString("Base1"), 0);

    ASSERT_TRUE(store_->HasGroup("Base1"));
    const LogInfoList logs = store_->ReadLogs("Base1");
    ASSERT_EQ(logs.size(), 2u);
    // The first log holds what the pickers set: port 3 is the Data Card, trigger 1 is ONTIME, and
    // the period is 5. The second log was not edited and keeps the period it was picked with, 10.
    EXPECT_EQ(logs[0].logIndex, 6);
    EXPECT_EQ(logs[0].port, 3);
    EXPECT_EQ(logs[0].trigger, 1);
    EXPECT_EQ(logs[0].period, 5);
    EXPECT_EQ(logs[1].logIndex, 7);
    EXPECT_EQ(logs[1].period, 10);
    const PositionInfoBlock position = store_->ReadPositionInfo("Base1");
    EXPECT_EQ(position.positionStatus, 1);
    EXPECT_DOUBLE_EQ(position.latitude, -33.5);
    EXPECT_DOUBLE_EQ(position.longitude, 151);
    EXPECT_DOUBLE_EQ(position.height, 58.25);
    const StaticSiteInfoBlock site = store_->ReadSiteInfo("Base1");
    EXPECT_EQ(site.siteStatus, 1);
    EXPECT_EQ(FieldText(site.antennaModel), "AX1202");
    EXPECT_EQ(site.minSats, 4);  // as shown for a new configuration
    EXPECT_EQ(site.eCutoff, 0);
}

TEST_F(GroupDialogs, OkRefusesWhatTheReceiverCannotUse) {
    SetConfigType(0);
    struct Case {
        const char* what;
        const char* name;
        std::vector<int> rows;  // picked in the log list
        int status;             // the Position page's choice
        unsigned message;
    } cases[] = {
        {"a leading digit", "1Base", {2}, IDC_POS_AVERAGED, kTextGroupNameDigit},
        {"a blank", "My Base", {2}, IDC_POS_AVERAGED, kTextGroupNameBlank},
        {"blanks only", "   ", {2}, IDC_POS_AVERAGED, kTextNoGroupName},
        {"no logs", "Empty", {}, IDC_POS_AVERAGED, kTextNeedOneLog},
        {"RTK without position", "Rtk", {6}, IDC_POS_NONE, kTextRtkNeedsPosition},
        {"RTCM1819 averaged", "Rtcm", {11}, IDC_POS_AVERAGED, kTextRtcm1819NeedsKnownPosition},
    };
    // Each round starts with a new configuration and gives OK one reason to refuse. Row 2 is RGED,
    // which needs no position; row 6 is RTCAOBS, for which an averaged position would do; row 11
    // is RTCM1819, for which it will not. A refusal means one message, an open dialog and nothing
    // in the store.
    for (const Case& c : cases) {
        auto dialog = Options("");
        dialog->NameEdit()->SetText(c.name);
        // The case without logs leaves the picker closed, so the page's table stays empty.
        if (!c.rows.empty())
            AddLogs(*dialog, c.rows);
        Click(*dialog->PositionPage(), c.status);
        Ok(*dialog);
        const std::vector<std::string> messages = TakeMessages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0], sEditorText(c.message)) << c.what;
        EXPECT_TRUE(dialog->IsWindow()) << c.what;
        // This refusal also brings the Position tab to the front, where the missing choice is
        // made; the dialog was left on its first tab until then.
        if (c.message == kTextRtkNeedsPosition) {
            EXPECT_EQ(dialog->GetTabControl()->GetCurSel(), VOptionsLogGroupDlg::kPositionTab);
        }
        if (c.message == kTextRtcm1819NeedsKnownPosition) {
            EXPECT_EQ(boxes_.Boxes().back().caption, sEditorText(kTextRtcm1819Caption));
        }
        EXPECT_FALSE(store_->HasGroup(c.name)) << c.what;
    }
    // With a fixed known position the RTCM1819 configuration is saved.
    auto dialog = Options("Rtcm");
    AddLogs(*dialog, {11});
    Click(*dialog->PositionPage(), IDC_POS_KNOWN);
    Ok(*dialog);
    // The closing is waited for, not taken as done when the button press returns.
    EXPECT_TRUE(WaitUntil([&] { return !dialog->IsWindow(); }, "the dialog closed"));
    EXPECT_TRUE(store_->HasGroup("Rtcm"));
}

// Opening a configuration and pressing OK writes back what was stored, even
// values the pages show differently; what the user changes is saved.
TEST_F(GroupDialogs, UntouchedFieldsKeepTheStoredValues) {
    SetConfigType(0);
    LogInfoList logs(1);
    logs[0].logIndex = 2;
    logs[0].trigger = 1;
    logs[0].period = 10;
    logs[0].port = 3;
    ASSERT_TRUE(store_->WriteLogs(logs, "Odd"));
    PositionInfoBlock stored;
    stored.positionStatus = 2;
    // The long fractions matter: if OK rewrote the fields from the rounded texts on the page, the
    // stored numbers would change and the comparison after OK would fail.
    stored.latitude = 45.123456789012345;
    stored.longitude = -73.987654321;
    stored.height = 12.34567;
    // The store counts in hours and the page in minutes. 0.01 hours is 0.6 minutes, so the page's
    // text is not even a rounding of it, and saving that text would store 0.025.
    stored.time = 0.01;  // shown as 1.5 minutes
    stored.horizontal = 0.25;
    stored.vertical = 1;
    store_->WritePositionInfo("Odd", stored);
    StaticSiteInfoBlock site;
    SetFieldText(site.siteName, "Hill");
    SetFieldText(site.antennaModel, "AX1202");
    SetFieldText(site.antennaNumber, "77");
    site.minSats = 0;  // shown as 4
    site.eCutoff = 12;
    site.antennaHeight = 1.23456789;
    store_->WriteSiteInfo("Odd", site);

    // As the store reads them back (its keys hold a limited number of decimals).
    const PositionInfoBlock positionBefore = store_->ReadPositionInfo("Odd");
    const StaticSiteInfoBlock siteBefore = store_->ReadSiteInfo("Odd");

    auto dialog = Options("Odd");
    ShowTab(*dialog, VOptionsLogGroupDlg::kPointTab);
    EXPECT_EQ(dialog->PositionPage()->GetDlgItemText(IDC_POS_TIME), "1.5");
    EXPECT_EQ(dialog->SitePage()->CurrentTexts().minSats, "4");
    Ok(*dialog);
    ASSERT_TRUE(WaitUntil([&] { return !dialog->IsWindow(); }, "the dialog closed"));
    EXPECT_EQ(store_->ReadPositionInfo("Odd"), positionBefore);
    EXPECT_EQ(store_->ReadSiteInfo("Odd"), siteBefore);
    // Shows that the comparisons above had something to protect: the store really held 0 and 0.01
    // and had not already turned them into the values the pages show.
    EXPECT_EQ(siteBefore.minSats, 0);
    EXPECT_NEAR(positionBefore.time, 0.01, 1e-12);

    // Changed fields are saved as typed.
    dialog = Options("Odd");
    dialog->PositionPage()->SetDlgItemText(IDC_POS_TIME, "3.0");
    dialog->PositionPage()->SetDlgItemText(IDC_POS_LATSEC, "0.0000");
    ShowTab(*dialog, VOptionsLogGroupDlg::kPointTab);
    dialog->SitePage()->SetDlgItemText(IDC_SITE_MODEL, "a<b");
    Ok(*dialog);
    ASSERT_TRUE(WaitUntil([&] { return !dialog->IsWindow(); }, "the dialog closed"));
    // The bad antenna model is reported, but it does not keep the dialog open as the refusals of
    // the name or the logs do. The other changes are saved, and the model ends up as "0" instead
    // of the typed text.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextAntennaModelBadChars)});
    // 3.0 minutes are 3/60 = 0.05 hours.
    EXPECT_NEAR(store_->ReadPositionInfo("Odd").time, 0.05, 1e-12);
    // The stored 45.1234... degrees are 45 degrees, 7 minutes and about 24.4 seconds. With the
    // seconds typed as zero the latitude is put together again from the page, 45 + 7/60, and the
    // old fraction is gone.
    EXPECT_NEAR(store_->ReadPositionInfo("Odd").latitude, 45 + 7.0 / 60, 1e-12);
    EXPECT_EQ(store_->GetAntennaModel("Odd"), "0");

    // The survey configuration can only be without position.
    dialog = Options("*SURVEY");
    EXPECT_TRUE(dialog->PositionPage()->NoPosition());
    EXPECT_FALSE(IsWindowEnabled(dialog->PositionPage()->GetDlgItem(IDC_POS_KNOWN)));
    EXPECT_FALSE(IsWindowEnabled(dialog->PositionPage()->GetDlgItem(IDC_POS_AVERAGED)));
}

// Pages left out of the mask are not shown and not saved; the check on OK
// reads their part as stored.
TEST_F(GroupDialogs, TheEnabledPagesMaskHidesPages) {
    SetConfigType(0);
    LogInfoList logs(1);
    logs[0].logIndex = 2;
    logs[0].trigger = 1;
    logs[0].period = 10;
    logs[0].port = 3;
    ASSERT_TRUE(store_->WriteLogs(logs, "Odd"));
    const PositionInfoBlock positionBefore = store_->ReadPositionInfo("Odd");
    // The last two arguments are the tab to show first and the mask of pages to make. Tabs are
    // numbered among the pages made, so the Point page, alone in the mask, is found at index 0.
    VOptionsLogGroupDlg dialog(nullptr, *store_, "Odd", false, VOptionsLogGroupDlg::kPointTab,
                               VOptionsLogGroupDlg::kPointPage);
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(WaitUntilPainted(dialog));
    ASSERT_EQ(dialog.GetTabControl()->GetCount(), 1);
    EXPECT_EQ(dialog.GetTabControl()->GetTabTitle(0), sEditorText(kTextTabPoint));
    // A page left out is not created at all, so its accessor gives null and callers must test for
    // that.
    EXPECT_EQ(dialog.LogsPage(), nullptr);
    EXPECT_EQ(dialog.PositionPage(), nullptr);
    dialog.SitePage()->SetDlgItemText(IDC_SITE_MODEL, "AX1202");
    Ok(dialog);
    ASSERT_TRUE(WaitUntil([&] { return !dialog.IsWindow(); }, "the dialog closed"));
    // With no Logs page to ask, a check that looked only at the pages would find no log and
    // refuse. No message shows that the stored log was counted.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(store_->GetAntennaModel("Odd"), "AX1202");
    EXPECT_EQ(store_->ReadLogs("Odd").size(), 1u);
    EXPECT_EQ(store_->ReadPositionInfo("Odd"), positionBefore);

    VOptionsLogGroupDlg two(nullptr, *store_, "Odd", false, VOptionsLogGroupDlg::kPositionTab,
                            VOptionsLogGroupDlg::kLogsPage | VOptionsLogGroupDlg::kPositionPage);
    ASSERT_TRUE(two.Create());
    ASSERT_EQ(two.GetTabControl()->GetCount(), 2);
    EXPECT_EQ(two.GetTabControl()->GetCurSel(), 1) << "the Position tab shown first";
    EXPECT_EQ(two.SitePage(), nullptr);
}

TEST_F(GroupDialogs, TheLogsPageKeepsOutputOfLogsAlreadyThereAndRemovesBySelection) {
    SetConfigType(0);
    auto dialog = Options("Keep");
    AddLogs(*dialog, {2});  // RGED, on time every 10 s to the card
    VSftTreeTable& table = *dialog->LogsPage()->Table();
    PushModalStep([](TWindow& p) {
        auto& port = dynamic_cast<TDlgPopPort&>(p);
        Click(port, IDC_POPPORT_COM1);
        port.PressButton(IDC_POPPORT_OK);
    });
    table.ClickCell(0, 1);
    // Only row 1 is clicked, as RGED is already checked when the list opens. The page shows the
    // logs in the order of the log list, not in the order they were added, so REPB goes above RGED
    // and the row numbers used below shift.
    AddLogs(*dialog, {1});  // REPB added; RGED stays checked and keeps COM1
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetColumnText(0, 0), "REPB");
    EXPECT_EQ(table.GetColumnText(1, 0), "RGED");
    EXPECT_EQ(table.GetColumnText(1, 1), "COM1");

    // Remove works on the selected row. Without one it reports that and leaves both logs in place.
    dialog->LogsPage()->CmRemove();  // nothing selected
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextNoLogToRemove)});
    table.ClickItem(1);
    dialog->LogsPage()->CmRemove();
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetColumnText(0, 0), "REPB");
    // With RGED gone, REPB is the only row left; removing it too shows that the page itself allows
    // an empty table. Only OK insists on a log.
    table.ClickItem(0);
    dialog->LogsPage()->CmRemove();
    EXPECT_EQ(table.GetCount(), 0);
    // Cancel: nothing reaches the store.
    dialog->PressButton(IDCANCEL);
    EXPECT_FALSE(store_->HasGroup("Keep"));
}

TEST_F(GroupDialogs, PickersFollowTheDialectAndRefuseWhatTheReceiverCannotTake) {
    struct Dialect {
        QuintabeDialect dialect;
        int rows;
        const char* first;
    } dialects[] = {{QuintabeDialect::Plain, 12, "PRTKB"}, {QuintabeDialect::IS, 16, "RTKPOSB"}};
    for (const Dialect& d : dialects) {
        PushModalStep([&](TWindow& w) {
            auto& list = dynamic_cast<TDialogLogList&>(w);
            EXPECT_EQ(list.Table()->GetCount(), d.rows);
            EXPECT_EQ(list.Table()->GetColumnText(0, 0), d.first);
            EXPECT_EQ(list.GetWindowText(), "Edit Logs");
            // Checks rows 0 to 10, eleven logs, one more than the list accepts. Unchecking row 0
            // after the refusal leaves rows 1 to 10, hence the ten results below and the first
            // logIndex of 1.
            for (int row = 0; row < 11; ++row)
                list.Table()->ClickCell(row, 0);
            list.PressButton(IDC_LOGLIST_OK);  // eleven: refused, the list stays
            EXPECT_TRUE(list.IsWindow());
            list.Table()->ClickCell(0, 0);
            list.PressButton(IDC_LOGLIST_OK);
        });
        TDialogLogList list(nullptr, {}, d.dialect);
        // Mode works both ways: it tells the dialog its purpose before Execute and holds the
        // outcome afterwards.
        list.Mode = TDialogLogList::kModeEdit;
        list.Execute();
        EXPECT_EQ(list.Mode, TDialogLogList::kResultOk);
        EXPECT_EQ(list.Result().size(), 10u);
        EXPECT_EQ(list.Result().front().logIndex, 1);
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextTooManyLogs)});
    }

    // A destination the picker has no button for stays when nothing is chosen.
    LogInfoStruct log;
    log.port = 4;
    PushModalStep([](TWindow& p) { dynamic_cast<TDialog&>(p).PressButton(IDC_POPPORT_OK); });
    TDlgPopPort(nullptr, log).Execute();
    EXPECT_EQ(log.port, 4);

    // Periods: replaced and reported when the field is left, never stored wrong.
    log.trigger = 0;
    log.period = 7;
    log.logIndex = 2;
    PushModalStep([&](TWindow& t) {
        auto& trigger = dynamic_cast<TDlgPopTrigger&>(t);
        EXPECT_FALSE(trigger.Period()->IsWindowEnabled());
        EXPECT_EQ(trigger.Period()->GetText(), "1");
        Click(trigger, IDC_POPTRIGGER_ONTIME);
        EXPECT_TRUE(trigger.Period()->IsWindowEnabled());
        // Outside the range the nearest limit is put in: 0.05 becomes 0.1 and 3601 becomes 3600.
        // Inside the range, a period that is not allowed falls back to 1, as 0.25 and 2.5 do.
        for (auto [typed, shown] : {std::pair{"0.05", "0.1"}, {"3601", "3600"}, {"0.25", "1"}, {"2.5", "1"}}) {
            trigger.Period()->SetText(typed);
            // SetText does not move the focus, so the check made on leaving the field is called by
            // hand.
            trigger.PeriodLeft();
            EXPECT_EQ(trigger.Period()->GetText(), shown) << typed;
        }
        trigger.Period()->SetText("7.5");
        trigger.PressButton(IDC_POPTRIGGER_OK);  // refused, put back to 1
        EXPECT_TRUE(trigger.IsWindow());
        trigger.Period()->SetText("0.5");
        trigger.PressButton(IDC_POPTRIGGER_OK);
    });
    // The picker writes into the log it was given, so log is read after Execute. It holds 0.5, the
    // one entry that OK accepted.
    TDlgPopTrigger(nullptr, log, QuintabeDialect::Plain).Execute();
    EXPECT_EQ(log.trigger, 1);
    EXPECT_EQ(log.period, 0.5);
    // Four messages come from the loop and one from the 7.5 refused by OK.
    EXPECT_EQ(TakeMessages().size(), 5u);
}

TEST_F(GroupDialogs, TheListFollowsTheReceiverTypeAndGuardsTheBuiltInConfigurations) {
    SetConfigType(0);
    store_->EnsureDefaultGroups();
    // Written here so that the configuration is surely in the store; its absence from the list
    // further down is then the list's doing.
    ASSERT_TRUE(store_->WriteLogs(LogInfoList(1), "RTCM_2021"));
    {
        TDialogQuintabeGroup groups(nullptr, 4, *store_, registry_);
        ASSERT_TRUE(groups.Create());
        // The type given to the dialog is in the registry as soon as the window exists, not only
        // after closing.
        EXPECT_EQ(ConfigType(), 4);
        EXPECT_EQ(groups.List()->GetCount(), 0);  // the IS dialect has none yet
        groups.CmEdit();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextNoGroupToEdit)});
        groups.CmDelete();  // an empty list: nothing happens
        EXPECT_EQ(TakeMessages().size(), 0u);

        groups.Types()->SetSelIndex(3);  // ZEZ3-AV speaks the plain dialect
        // TypeChanged is called by hand after the selection is set from code, and it must come
        // second because it acts on the entry now selected.
        groups.TypeChanged();
        EXPECT_EQ(ConfigType(), 3);
        EXPECT_EQ(groups.List()->GetCount(), 6);  // RTCM_2021 not shown
        EXPECT_LT(groups.List()->FindExactString("RTCM_2021"), 0);

        groups.List()->SetSelIndex(groups.List()->FindExactString("Powerup"));
        // Powerup is refused outright, without a question, so no answer is queued. Static, also
        // built in, can be deleted once the user agrees.
        groups.CmDelete();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextCannotDeletePowerup)});
        groups.List()->SetSelIndex(groups.List()->FindExactString("Static"));
        // The recording presenter shows nothing and replies from its queue, so the answer has to
        // be there before CmDelete asks.
        boxes_.QueueAnswer(IDNO);
        groups.CmDelete();
        EXPECT_TRUE(store_->HasGroup("Static"));
        boxes_.QueueAnswer(IDYES);
        // Static is not selected again: after a No the list keeps its selection, and this second
        // call asks about the same configuration.
        groups.CmDelete();
        EXPECT_FALSE(store_->HasGroup("Static"));
        EXPECT_EQ(groups.List()->GetCount(), 5);
        const auto asked = TakeMessages();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], "This will permanently delete the configuration 'Static'.\nAre you sure?");

        groups.Types()->SetSelIndex(0);
        groups.TypeChanged();
        groups.CmClose();
    }
    // Closing writes the type shown last.
    EXPECT_EQ(ConfigType(), 0);
}

// The menu's entries over the user's own settings. One test: the program
// keeps its folders from the first use of its settings for good.
TEST_F(GroupDialogs, TheMenuEntriesRunOverTheUsersOwnSettings) {
    ostest::ScopedEnv env;
    // Moves the user's settings into the test's temporary folder. This must come before the first
    // call that opens them; otherwise the test would write into the real settings of whoever runs
    // it.
    env.Set("XDG_CONFIG_HOME", (root_ / "home").c_str());
    int listed = 0;
    // The menu entry makes its own dialog, so the step is the only place to look into it. The
    // count is carried out in a variable and checked after the entry returns; it stays 0 if the
    // step does not run.
    PushModalStep([&](TWindow& w) {
        auto& groups = dynamic_cast<TDialogQuintabeGroup&>(w);
        listed = groups.List()->GetCount();
        groups.PressButton(IDC_LOGGROUPS_CLOSE);
    });
    // Close ends the dialog with IDCANCEL, but that does not undo anything: the built-in
    // configurations and the type passed in stay in the user's settings.
    EXPECT_EQ(iRunLogGroupDialog(nullptr, 3), IDCANCEL);
    EXPECT_EQ(listed, 6);  // the built-in configurations were made
    EXPECT_EQ(PRegistryHelper(os::UserRegistry(), "Software\\Travek\\Orbelle").GetDWord("ConfigType"), 3);

    bool empty = false;
    PushModalStep([&](TWindow& w) {
        auto& schedules = dynamic_cast<TDialogDisplaySchedules&>(w);
        // With no schedules the tree is empty and Add is disabled too. The flag starts as false,
        // so the test also fails if this step is not reached.
        empty = schedules.Tree()->GetCount() == 0 && !IsWindowEnabled(schedules.GetDlgItem(IDC_SCHEDULES_ADD));
        schedules.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iRunScheduleDialog(nullptr, {VDateTimeServer::kFormatUTC, 0}), IDCANCEL);
    EXPECT_TRUE(empty);
}

}  // namespace
