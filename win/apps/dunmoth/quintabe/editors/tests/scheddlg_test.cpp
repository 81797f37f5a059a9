// The schedule dialogs as a user drives them: sessions added, edited and
// deleted under the schedule's rules, the file saved after each change and
// read back; the session editor in local time; Cancel touching nothing.

#include "win/apps/dunmoth/quintabe/editors/scheddlg.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "indep/orlatec/singletn.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/modalscript.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/apps/dunmoth/quintabe/editors/cfgopt.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/schedrules.h"
#include "win/apps/dunmoth/quintabe/editors/sessdlg.h"
#include "win/apps/dunmoth/quintabe/schedfile.h"
#include "win/apps/dunmoth/quintabe/editors/tests/editorfixture.h"

namespace {

using namespace owl;
using owl::uitest::WaitUntil;
using owl::uitest::WaitUntilPainted;

// The day buttons have consecutive ids from Monday on, so Wednesday is Monday plus two.
constexpr int kMonday = IDC_SESSION_MONDAY, kWednesday = IDC_SESSION_MONDAY + 2;

// Times count 100 ticks to the second, 6000 to the minute: At(12, 5) is 725 minutes, or 4,350,000
// ticks.
GPSTEMPS At(int hours, int minutes = 0) { return GPSTEMPS(0, (hours * 60 + minutes) * 6000); }

// Shared setup for driving the real dialogs. A dialog blocks while a modal child is open, so each
// test queues what the child should do with PushModalStep first and then calls the command that
// opens it.
class ScheduleDialogs : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Configuration type 0 corresponds to receiver type 1 in a schedule file; the two
        // numberings differ by one. The tests about file types depend on this starting value.
        SetConfigType(0);
        // The default groups supply the configuration names the tests pick, such as "Static" and
        // "RTK_Base".
        store_->EnsureDefaultGroups();
    }
    // With the default settings the offset is zero, so the times typed into the editor equal the
    // times stored. Tests of local time pass their own settings.
    std::unique_ptr<TDialogDisplaySchedules> Open(const VTimeSettings& time = {VDateTimeServer::kFormatUTC, 0}) {
        auto dialog = std::make_unique<TDialogDisplaySchedules>(nullptr, *store_, registry_, time);
        EXPECT_TRUE(dialog->Create());
        EXPECT_TRUE(WaitUntilPainted(*dialog));
        return dialog;
    }
    // The next session editor takes these values and confirms.
    static void Fill(TDialogEditSchedules& e, const char* config, const char* start, const char* stop,
                     std::initializer_list<int> days) {
        TComboBox* c = e.Configurations();
        c->SetSelIndex(c->FindExactString(config));
        e.SetDlgItemText(IDC_SESSION_START, start);
        e.SetDlgItemText(IDC_SESSION_STOP, stop);
        for (int id : days)
            Click(e, id);
    }
    static void Add(TDialogDisplaySchedules& d, const char* config, const char* start, const char* stop,
                    std::initializer_list<int> days) {
        // The step copies the initializer_list but not the elements behind it. They live until the
        // caller's full expression ends, so the step has to run inside CmAdd below and must not be
        // left queued after Add returns.
        PushModalStep([=](TWindow& w) {
            auto& e = dynamic_cast<TDialogEditSchedules&>(w);
            Fill(e, config, start, stop, days);
            e.PressButton(IDOK);
        });
        d.CmAdd();
    }
    // Binary mode keeps zero bytes and line ends as they are, which the offset checks on the file
    // need.
    std::string Bytes() {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // This initialiser runs before SetUp, so root_ has to be ready once the base class is
    // constructed.
    std::string file_ = (root_ / "week.SCH").string();
};

TEST_F(ScheduleDialogs, AThreeSessionScheduleIsBuiltSavedAndReadBack) {
    auto dialog = Open();
    dialog->OpenFile(file_);  // a new file starts empty
    EXPECT_EQ(dialog->Tree()->GetCount(), 0);
    Add(*dialog, "Static", "10:00", "11:00", {kMonday});
    Add(*dialog, "RTK_Base", "12:00", "13:00", {kMonday, kWednesday});
    // Between the two on Monday: free, though within the day's first start and last stop.
    Add(*dialog, "DGPS_Base", "11:30", "11:45", {kMonday});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    // 09:00 to 14:00 encloses the sessions already there without either of its ends falling inside
    // one, so a check of the end points alone would miss it.
    Add(*dialog, "Powerup", "09:00", "14:00", {kMonday});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextOverlap)});

    VSftTreeTable& tree = *dialog->Tree();
    // The refused session leaves no row. Rows keep the order of adding, not of time: RTK_Base at
    // 12:00 is row 1 and DGPS_Base at 11:30 is row 2.
    ASSERT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(tree.GetColumnText(1, 0), "02");
    EXPECT_EQ(tree.GetColumnText(1, 1), "12:00");
    EXPECT_EQ(tree.GetColumnText(1, 2), "13:00");
    EXPECT_EQ(tree.GetColumnText(1, 3), "RTK_Base");
    EXPECT_EQ(tree.GetColumnText(1, 4), "MW");
    // A session row opens to show its logs.
    tree.OpenItem(1);
    // Three session rows plus the two logs of RTK_Base. The logs take rows 2 and 3 and push
    // DGPS_Base down to row 4, which matters for the row numbers used below.
    ASSERT_EQ(tree.GetCount(), 5);
    EXPECT_EQ(tree.GetColumnText(2, 1), "RTCAOBS");
    EXPECT_EQ(tree.GetColumnText(2, 2), "COM2");
    EXPECT_EQ(tree.GetColumnText(2, 3), "ONTIME 1");
    Shot(*dialog, "schedule.png");

    // The file is read while the dialog is still open, so each accepted change must already be on
    // disk without a separate save.
    const std::string bytes = Bytes();
    // Header, the count "3", then 198 bytes a session and 142 a log (1 + 2 + 1 logs here).
    ASSERT_EQ(bytes.size(), 128u + 1 + 3 * 198 + (3 + 2 + 1) * 142);
    EXPECT_EQ(bytes[128], '3');
    // The explicit length keeps the terminating zero in the comparison; a plain literal would stop
    // before it.
    EXPECT_EQ(bytes.substr(129, 7), std::string("Static\0", 7));
    // Static's block is 198 bytes plus three logs of 142, so RTK_Base starts at 129 + 198 + 426 =
    // 753.
    const size_t second = 129 + 198 + 3 * 142;
    EXPECT_EQ(bytes.substr(second, 9), std::string("RTK_Base\0", 9));
    EXPECT_EQ(bytes.substr(second + 179, 7), std::string("\0\1\0\1\0\0\0", 7));  // Sunday first

    // Editing: a session under five minutes is refused in the editor, which stays open.
    tree.ClickItem(2);  // a log row: the edit is of its session
    PushModalStep([&](TWindow& w) {
        auto& e = dynamic_cast<TDialogEditSchedules&>(w);
        EXPECT_EQ(e.GetDlgItemText(IDC_SESSION_START), "12:00");
        EXPECT_TRUE(e.IsDlgButtonChecked(kWednesday));
        // Four minutes is refused and exactly five is accepted. Both OK presses happen in one step
        // because the refusal must leave the same window open for the correction.
        e.SetDlgItemText(IDC_SESSION_STOP, "12:04");
        e.PressButton(IDOK);
        EXPECT_TRUE(e.IsWindow());
        e.SetDlgItemText(IDC_SESSION_STOP, "12:05");
        Shot(e, "session-editor.png");
        e.PressButton(IDOK);
    });
    dialog->CmEdit();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextSessionTooShort)});
    EXPECT_EQ(dialog->Sessions()[1].stop, At(12, 5));
    EXPECT_EQ(tree.GetCount(), 5);  // still open

    // Deleting the open session removes its log rows and renumbers the rest.
    tree.ClickItem(3);
    // Row 3 is the second log of RTK_Base, so the command deletes the session that owns it: rows 1
    // to 3 go, two remain, and DGPS_Base changes from "03" to "02".
    dialog->CmDelete();
    ASSERT_EQ(tree.GetCount(), 2);
    EXPECT_EQ(tree.GetColumnText(1, 0), "02");
    EXPECT_EQ(tree.GetColumnText(1, 3), "DGPS_Base");

    const ScheduleFileContents read = ReadScheduleFile(file_);
    ASSERT_TRUE(read.valid);
    // Receiver type 1 is configuration type 0 from SetUp, plus one.
    EXPECT_EQ(read.receiverType, 1);
    ASSERT_EQ(read.sessions.size(), 2u);
    EXPECT_EQ(FieldText(read.sessions[1].name), "DGPS_Base");
    EXPECT_EQ(read.sessions[1].start, At(11, 30));
    EXPECT_EQ(read.sessions[1].logs.size(), 1u);

    // A second dialog loads the file as saved.
    dialog.reset();
    auto again = Open();
    again->OpenFile(file_);
    EXPECT_EQ(again->Tree()->GetCount(), 2);
    EXPECT_EQ(again->Tree()->GetColumnText(0, 3), "Static");

    // Deleting every session saves an empty schedule: the sessions do not come back.
    for (int i = 0; i < 2; ++i) {
        // Row 0 is right both times, since the remaining session moves up after the first
        // deletion.
        again->Tree()->ClickItem(0);
        again->CmDelete();
    }
    EXPECT_EQ(ReadScheduleFile(file_).sessions.size(), 0u);
}

// Nothing reaches the store while the user may still cancel.
TEST_F(ScheduleDialogs, TheSessionEditorWritesTheStoreOnlyOnOk) {
    ScheduleInformationBlock session;
    SetFieldText(session.name, "Field7");  // not in the store
    session.start = At(8);
    session.stop = At(9);
    session.weekdays[2] = 1;
    session.logs.resize(1);
    session.logs[0].logIndex = 2;
    session.logs[0].trigger = 1;
    session.logs[0].period = 30;
    session.logs[0].port = 3;
    session.position.positionStatus = 1;
    session.position.latitude = 10;
    // Cancel must come first. OK adds Field7 to the store, after which the check that cancelling
    // left it out could no longer hold.
    for (int answer : {IDCANCEL, IDOK}) {
        PushModalStep([answer](TWindow& w) {
            auto& e = dynamic_cast<TDialogEditSchedules&>(w);
            // The editor has to offer and select the session's configuration even though the store
            // doesn't have it yet.
            EXPECT_EQ(e.Configurations()->GetString(e.Configurations()->GetSelIndex()), "Field7");
            e.PressButton(answer);
        });
        TDialogEditSchedules editor(nullptr, *store_, {VDateTimeServer::kFormatUTC, 0}, &session);
        editor.Execute();
        EXPECT_EQ(editor.Accepted(), answer == IDOK);
        EXPECT_EQ(store_->HasGroup("Field7"), answer == IDOK);
        if (answer == IDOK) {
            // OK carries over the session's own logs and writes its position to the store under
            // the new name.
            EXPECT_TRUE(SameLogList(editor.Session().logs, session.logs));
            EXPECT_EQ(editor.Session().logs[0].port, 3);
            EXPECT_EQ(store_->ReadPositionInfo("Field7").latitude, 10);
        }
    }
}

TEST_F(ScheduleDialogs, LocalTimesAreStoredInUtcOnTheUtcDay) {
    // Two hours east of UTC: 01:00 on Monday is 23:00 UTC on Sunday, so the time and the weekday
    // must both move.
    const VTimeSettings local{VDateTimeServer::kFormatLocal, iLocalOffsetTicks(2, false)};
    auto dialog = Open(local);
    dialog->OpenFile(file_);
    PushModalStep([](TWindow& w) {
        auto& e = dynamic_cast<TDialogEditSchedules&>(w);
        EXPECT_EQ(e.GetDlgItemText(IDC_SESSION_TIMESYSTEM), "LOCAL");
        Fill(e, "Static", "01:00", "02:00", {kMonday});
        e.PressButton(IDOK);
    });
    dialog->CmAdd();
    ASSERT_EQ(dialog->Sessions().size(), 1u);
    const ScheduleInformationBlock& s = dialog->Sessions()[0];
    EXPECT_EQ(s.start, At(23));
    // The stop is stored as a time of day, so it is smaller than the start when the session runs
    // up to midnight UTC.
    EXPECT_EQ(s.stop, At(0));
    EXPECT_EQ(s.weekdays[0], 1);  // Sunday in UTC
    EXPECT_EQ(s.weekdays[1], 0);
    EXPECT_EQ(dialog->Tree()->GetColumnText(0, 1), "01:00");
    EXPECT_EQ(dialog->Tree()->GetColumnText(0, 4), "M");
    // Edited again and confirmed unchanged, the session keeps its day.
    dialog->Tree()->ClickItem(0);
    // The editor shows the local day again, Monday. If confirming shifted the weekday without
    // first undoing the stored shift, each edit would move the session back by a day.
    PushModalStep([](TWindow& w) {
        auto& e = dynamic_cast<TDialogEditSchedules&>(w);
        EXPECT_TRUE(e.IsDlgButtonChecked(kMonday));
        EXPECT_FALSE(e.IsDlgButtonChecked(IDC_SESSION_SUNDAY));
        e.PressButton(IDOK);
    });
    dialog->CmEdit();
    EXPECT_EQ(dialog->Sessions()[0].weekdays[0], 1);
    EXPECT_EQ(dialog->Sessions()[0].start, At(23));
}

TEST_F(ScheduleDialogs, ChoosingAFileLoadsItAndAllowsChanges) {
    ScheduleInformationBlock s;
    SetFieldText(s.name, "Static");
    s.start = At(10);
    s.stop = At(11);
    s.weekdays[1] = 1;
    ASSERT_TRUE(WriteScheduleFile(file_, 1, std::vector<ScheduleInformationBlock>{s}));
    VSingletonServerT<VDirectoryServer> folders;  // the program keeps the server alive
    auto dialog = Open();
    // Until a file is chosen there is nowhere to save a session, so Add stays disabled.
    EXPECT_FALSE(IsWindowEnabled(dialog->GetDlgItem(IDC_SCHEDULES_ADD)));
    PushModalStep([&](TWindow& w) {
        auto& chooser = dynamic_cast<TOpenSaveDialog&>(w);
        EXPECT_EQ(chooser.GetData().Filter, "Receiver Schedule File (*.SCH)|*.SCH");
        chooser.Choose(file_);
    });
    dialog->CmChoose();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SCHEDULES_FILE), file_);
    EXPECT_EQ(dialog->Tree()->GetCount(), 1);
    for (int id : {IDC_SCHEDULES_ADD, IDC_SCHEDULES_EDIT, IDC_SCHEDULES_DELETE})
        EXPECT_TRUE(IsWindowEnabled(dialog->GetDlgItem(id))) << id;
    // A find result of 0 means that the schedule folder's path begins with the test's root folder.
    EXPECT_EQ(std::string(folders->GetScheduleDirectory()).find(root_.string()), 0u);
}

// The editor's Edit opens the chosen configuration with its name fixed.
TEST_F(ScheduleDialogs, TheSessionEditorEditsItsConfigurationByName) {
    bool readOnly = false;
    std::string name;
    PushModalStep([&](TWindow& w) {
        auto& e = dynamic_cast<TDialogEditSchedules&>(w);
        e.Configurations()->SetSelIndex(e.Configurations()->FindExactString("RTK_Base"));
        // The inner step is queued from within the outer one, just before the button that opens
        // the second dialog. PressButton comes back once that dialog has closed, so the selection
        // can be checked right after it.
        PushModalStep([&](TWindow& o) {
            auto& options = dynamic_cast<VOptionsLogGroupDlg&>(o);
            name = options.NameEdit()->GetText();
            readOnly = !dynamic_cast<wxTextCtrl*>(options.NameEdit()->GetHandle())->IsEditable();
            options.PressButton(IDCANCEL);
        });
        e.PressButton(IDC_SESSION_EDITGROUP);
        EXPECT_EQ(e.Configurations()->GetString(e.Configurations()->GetSelIndex()), "RTK_Base");
        e.PressButton(IDCANCEL);
    });
    // Both dialogs are cancelled; the steps only record what they saw in name and readOnly, which
    // are checked once Execute has returned.
    TDialogEditSchedules(nullptr, *store_, {VDateTimeServer::kFormatGPS, 0}, nullptr).Execute();
    EXPECT_EQ(name, "RTK_Base");
    EXPECT_TRUE(readOnly);
}

// A schedule that cannot be written says so; the session stays in the table.
TEST_F(ScheduleDialogs, AFailedSaveIsReported) {
    auto dialog = Open();
    const std::string missing = (root_ / "no-such-folder" / "week.SCH").string();
    // Opening a path that doesn't exist is not an error in itself, as it starts a new schedule.
    // The one message expected below comes from the save that follows Add.
    dialog->OpenFile(missing);
    Add(*dialog, "Static", "10:00", "11:00", {kMonday});
    EXPECT_EQ(dialog->Tree()->GetCount(), 1);
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 tests for a prefix, so whatever follows the path in the message is
    // left open.
    EXPECT_EQ(messages[0].rfind("The schedule could not be saved: " + missing, 0), 0u) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ScheduleDialogs, FilesOfAnotherReceiverAskAndCorruptFilesAreRefused) {
    ScheduleInformationBlock s;
    SetFieldText(s.name, "Static");
    s.start = At(10);
    s.stop = At(11);
    s.weekdays[1] = 1;
    ASSERT_TRUE(WriteScheduleFile(file_, 2, std::vector<ScheduleInformationBlock>{s}));  // a Corvale Q file
    auto dialog = Open();
    // The answer is queued before OpenFile because the question is asked during that call. No
    // leaves the table empty; Yes loads the file and switches the configuration type to 1, the
    // file's receiver type 2 minus one.
    boxes_.QueueAnswer(IDNO);
    dialog->OpenFile(file_);
    EXPECT_EQ(dialog->Tree()->GetCount(), 0);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{sEditorText(kTextSwitchCorvaleQ)});
    boxes_.QueueAnswer(IDYES);
    dialog->OpenFile(file_);
    EXPECT_EQ(dialog->Tree()->GetCount(), 1);
    EXPECT_EQ(ReadConfigType(registry_), 1);
    // Clears the messages so far, so that the count below covers just the corrupt file.
    TakeMessages();

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened again.
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << "not a schedule";
    dialog->OpenFile(file_);
    // The session loaded before must go as well: a refused file leaves an empty table, not the old
    // contents.
    EXPECT_EQ(dialog->Tree()->GetCount(), 0);
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Schedule file is corrupt.\n", 0), 0u) << messages[0];
}

}  // namespace
