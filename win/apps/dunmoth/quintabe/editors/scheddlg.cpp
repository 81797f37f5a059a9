/*
 * Edits one schedule file as a table of sessions. sessions_ holds the content and the table is
 * drawn from it: Load fills it, Rebuild draws a closed row for each session, and Expand adds log
 * rows under an opened one. Add and Edit change a copy, let CheckRules judge it, and replace
 * sessions_ only when it passes. Accepted changes are drawn first and then saved to the file. The
 * receiver type is kept in the registry counted from 0, and in the file counted from 1.
 */
#include "win/apps/dunmoth/quintabe/editors/scheddlg.h"

#include <cstdlib>
#include <filesystem>

#include "classlib/base/numparse.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/controls.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/apps/dunmoth/quintabe/editors/cfgopt.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/groupdlg.h"
#include "win/apps/dunmoth/quintabe/editors/logoutput.h"
#include "win/apps/dunmoth/quintabe/editors/schedrules.h"
#include "win/apps/dunmoth/quintabe/editors/sessdlg.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/schedfile.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/filedlg/filedlg.h"

using namespace owl;

namespace {

constexpr unsigned long kSchedulesHelpContext = 214;

// The question asked when a file of another receiver type is opened, by the file's type 1 to 7.
constexpr unsigned kSwitchTexts[] = {kTextSwitchCorvale,  kTextSwitchCorvaleQ,   kTextSwitchHalvorJ, kTextSwitchZez3Av,
                                     kTextSwitchZid4Ar, kTextSwitchTavarin61Q, kTextSwitchTavarin62};

// Turns the block's plain array into the std::array that the schedule rules take; both are Sunday
// first, so no reordering is needed.
VWeekdays Days(const ScheduleInformationBlock& s) {
    VWeekdays days;
    std::copy(std::begin(s.weekdays), std::end(s.weekdays), days.begin());
    return days;
}

// The text of the Session column, "03" for 3. SessionIndex reads it back to find the session, so
// it must stay a plain number.
std::string Number(int session) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", session);
    return text;
}

}  // namespace

TDialogDisplaySchedules::TDialogDisplaySchedules(TWindow* parent, VQuintabeGroupHelper& store,
                                                 os::RegistryStore registry, const VTimeSettings& time, TModule* module)
    : VDialog(parent, IDD_SCHEDULES, module), store_(store), registry_(std::move(registry)), time_(time),
      types_(new TComboBox(this, IDC_SCHEDULES_TYPE)), file_(new TEdit(this, IDC_SCHEDULES_FILE)),
      tree_(new VSftTreeTable(this, IDC_SCHEDULES_TREE)) {
    // Rebuild and Expand fill their cells in this column order, and SessionIndex reads column 0,
    // so a change of order has to be made in all of them.
    tree_->DefineColumns({kTextColumnSession, kTextColumnStart, kTextColumnEnd, kTextColumnConfiguration,
                          kTextColumnTiming});
    // Wide enough for the log rows too, whose name and destination stand under Start and End.
    tree_->SetSampleTexts({"01       ", "RANGECMPB", "Data Card", "Log Group Name", ""});
}

bool TDialogDisplaySchedules::Find(TEventInfo& info) {
    // One table serves all instances, since it holds member pointers and gets the object at
    // lookup. Opening a row by mouse or by key leads to the same handler.
    static const TResponseTable table{
        OnCommand(IDC_SCHEDULES_CHOOSE, &TDialogDisplaySchedules::CmChoose),
        OnCommand(IDC_SCHEDULES_ADD, &TDialogDisplaySchedules::CmAdd),
        OnCommand(IDC_SCHEDULES_EDIT, &TDialogDisplaySchedules::CmEdit),
        OnCommand(IDC_SCHEDULES_DELETE, &TDialogDisplaySchedules::CmDelete),
        OnCommand(IDC_SCHEDULES_COMM, &TDialogDisplaySchedules::CmComm),
        OnCommand(IDHELP, &TDialogDisplaySchedules::CmHelp),
        OnChildNotify(IDC_SCHEDULES_TYPE, CBN_SELCHANGE, &TDialogDisplaySchedules::TypeChanged),
        OnChildNotify(IDC_SCHEDULES_TREE, TSftTree::ntOpenByMouse, &TDialogDisplaySchedules::RowOpened),
        OnChildNotify(IDC_SCHEDULES_TREE, TSftTree::ntOpenByKey, &TDialogDisplaySchedules::RowOpened),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

// Ticks added to stored times for display; 0 unless the program shows local time, so other formats
// show the times as stored.
int32_t TDialogDisplaySchedules::Offset() const {
    return time_.format == VDateTimeServer::kFormatLocal ? time_.offset : 0;
}

// Read anew at each call, so a type written by TypeChanged or Load counts at once.
int TDialogDisplaySchedules::ConfigType() const { return ReadConfigType(registry_); }

void TDialogDisplaySchedules::SetupWindow() {
    // The base class sets up the child controls first; the calls below need their windows.
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    // Without a file there is nothing to save to, so the buttons stay off until OpenFile.
    for (int id : {IDC_SCHEDULES_ADD, IDC_SCHEDULES_EDIT, IDC_SCHEDULES_DELETE})
        owl::EnableWindow(GetDlgItem(id), false);
    // Entries are added in type order, so an entry's index is the type itself and ConfigType can
    // select it directly.
    for (int type = 0; type < kReceiverTypeCount; ++type)
        types_->AddString(sEditorText(uReceiverTypeText(type)));
    types_->SetSelIndex(ConfigType());
}

void TDialogDisplaySchedules::CmChoose() {
    TOpenSaveDialog::TData data;
    // The folder has to exist but the file need not: a new name starts a new schedule.
    data.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    data.Filter = sEditorText(kTextScheduleFilter);
    data.DefExt = "SCH";
    data.InitialDir = VSingletonServerT<VDirectoryServer>()->GetScheduleDirectory();
    const std::string title = sEditorText(kTextScheduleChooserTitle);
    if (VFileOpenDialog(this, data, 0, title.c_str(), GetModule()).Execute() != IDOK)
        return;
    OpenFile(data.FileName);
    const std::string folder = std::filesystem::path(data.FileName).parent_path().string();
    // A name without a folder has an empty parent path, which must not replace the remembered
    // directory.
    if (!folder.empty())
        VSingletonServerT<VDirectoryServer>()->SetScheduleDirectory(folder.c_str());
}

void TDialogDisplaySchedules::OpenFile(const std::string& path) {
    // The path goes into the field before Load, which takes it from there, as Save does later.
    file_->SetText(path);
    Load();
    for (int id : {IDC_SCHEDULES_ADD, IDC_SCHEDULES_EDIT, IDC_SCHEDULES_DELETE})
        owl::EnableWindow(GetDlgItem(id), true);
}

void TDialogDisplaySchedules::Load() {
    // Cleared before anything can fail, so each early return below leaves an empty table and not
    // the sessions of the previous file.
    sessions_.clear();
    tree_->ResetContent();
    // An empty field ends at the test below too, since an empty path does not exist.
    const std::string path = file_->GetText();
    if (!std::filesystem::exists(path))
        return;  // a new file starts empty
    ScheduleFileContents read = ReadScheduleFile(path);
    if (!read.valid) {
        iEditorMessage(this, kTextScheduleCorrupt, os::MB_OK | os::MB_ICONEXCLAMATION, 0, read.error);
        return;
    }
    const int fileType = read.receiverType;
    // The file's type is one higher than the registry's: file type 3 matches configuration type 2
    // and raises no question. A type outside 1 to kReceiverTypeCount is not asked about either.
    // kSwitchTexts needs an entry for each type in that range.
    if (fileType >= 1 && fileType <= kReceiverTypeCount && fileType - 1 != ConfigType()) {
        if (iEditorMessage(this, kSwitchTexts[fileType - 1], os::MB_YESNO | os::MB_ICONQUESTION) != os::IDYES)
            return;
        vWriteConfigType(registry_, fileType - 1);
    }
    for (ScheduleInformationBlock& s : read.sessions) {
        // When the store lacks the group, the session keeps the logs, site and position that came
        // with the file.
        const std::string name(FieldText(s.name));
        // The session carries its configuration as the store has it now.
        if (store_.HasGroup(name.c_str())) {
            s.logs = store_.ReadLogs(name.c_str());
            s.site = store_.ReadSiteInfo(name.c_str());
            s.position = store_.ReadPositionInfo(name.c_str());
        }
    }
    // The sessions move in before Rebuild, which draws from sessions_. The type box is set last
    // because the answer above may have changed the type.
    sessions_ = std::move(read.sessions);
    Rebuild();
    types_->SetSelIndex(ConfigType());
}

bool TDialogDisplaySchedules::Save() {
    const int type = ConfigType();
    const std::string path = file_->GetText();
    std::string error;
    // Types 0 and up are written as 1 and up; a registry value out of range is written as 2. On
    // failure the user sees the path and the reason, and sessions_ keeps the change.
    if (WriteScheduleFile(path, type >= 0 && type < kReceiverTypeCount ? type + 1 : 2, sessions_, &error))
        return true;
    iEditorMessage(this, kTextScheduleNotSaved, os::MB_OK | os::MB_ICONEXCLAMATION, 0, path + ": " + error);
    return false;
}

void TDialogDisplaySchedules::Rebuild() {
    tree_->ResetContent();
    const int32_t offset = Offset();
    for (size_t i = 0; i < sessions_.size(); ++i) {
        const ScheduleInformationBlock& s = sessions_[i];
        // The letters must name the day of the shown start. A stored 23:00 is 8280000 ticks; with
        // an offset of two hours (720000) it becomes 9000000, past the day's 8640000, so the shift
        // is 1 and Monday shows as T for Tuesday.
        const int shift = offset ? iDayShift(s.start + offset) : 0;
        const int row = tree_->AddRow({Number(static_cast<int>(i) + 1), sTimeOfDayText(s.start, offset),
                                       sTimeOfDayText(s.stop, offset), std::string(FieldText(s.name)),
                                       sWeekdayLetters(Days(s), shift)});
        tree_->SetItemBitmap(row, TItemPicture::ClosedFolder);
    }
}

// Climbs from a log row (level 1) to its session row (level 0). With no row current, -1 comes
// straight back.
int TDialogDisplaySchedules::SessionRow(int row) const {
    while (row >= 0 && tree_->GetItemLevel(row) > 0)
        --row;
    return row;
}

// A row of a higher level right below can only be a log of this session. A session without logs
// therefore never counts as expanded. For the last row this needs GetItemLevel to give no positive
// level past the end.
bool TDialogDisplaySchedules::IsExpanded(int row) const { return tree_->GetItemLevel(row + 1) > 0; }

void TDialogDisplaySchedules::Expand(int row) {
    const int index = SessionIndex(row);
    if (index < 0)
        return;
    const ScheduleInformationBlock& s = sessions_[static_cast<size_t>(index)];
    const std::string name(FieldText(s.name));
    // The log rows come from the session, but a row opens only while the store still has its
    // configuration; otherwise it stays closed after the message.
    if (!store_.HasGroup(name.c_str())) {
        iEditorMessage(this, kTextGroupNotFound, os::MB_OK | os::MB_ICONEXCLAMATION, 0, name);
        return;
    }
    // Log names and descriptions depend on the dialect, so it is selected before the first lookup.
    const QuintabeDialect dialect = store_.SelectFormats();
    int at = row;
    for (const LogInfoStruct& log : s.logs) {
        const char* logName = LogName(dialect, log.logIndex);
        // Each log goes below the one before, which keeps their order: for row 2 the logs land on
        // rows 3, 4, 5. Column 0 stays blank because a log has no session number, and a log
        // without a name in this dialect gets a blank cell.
        at = tree_->InsertRow(at + 1, {"", logName ? logName : "", sDestinationText(log.port, "?"),
                                       sIntervalText(log.trigger, log.period, "?"), LogDescription(dialect, log.logIndex)});
        // Level 1 is what marks a log row; SessionRow, IsExpanded, Collapse and RowOpened all rely
        // on it.
        tree_->SetItemLevel(at, 1);
    }
    tree_->SetItemBitmap(row, TItemPicture::OpenFolder);
}

void TDialogDisplaySchedules::Collapse(int row) {
    // The rows below move up after each deletion, so the same position is deleted until the next
    // session row or the end.
    while (tree_->GetItemLevel(row + 1) > 0)
        tree_->DeleteRow(row + 1);
    tree_->SetItemBitmap(row, TItemPicture::ClosedFolder);
}

// Toggles a session row. A log row has nothing to open and is ignored, as is a call with no
// current row.
void TDialogDisplaySchedules::RowOpened() {
    const int row = tree_->GetCurSel();
    if (row < 0 || tree_->GetItemLevel(row) > 0)
        return;
    if (IsExpanded(row))
        Collapse(row);
    else
        Expand(row);
}

// Judges the whole list, so callers pass it with the change already applied. The configuration
// count is tested first, and its message wins when both rules are broken. The limit on the number
// of sessions is not tested here but in CmAdd.
unsigned TDialogDisplaySchedules::CheckRules(const std::vector<ScheduleInformationBlock>& sessions) const {
    std::vector<std::string> names;
    std::vector<VSessionTiming> timings;
    for (const ScheduleInformationBlock& s : sessions) {
        names.emplace_back(FieldText(s.name));
        timings.push_back({s.start, s.stop, Days(s)});
    }
    if (boTooManyGroups(names))
        return kTextTooManyGroups;
    if (boSessionsOverlap(timings))
        return kTextOverlap;
    return 0;
}

bool TDialogDisplaySchedules::RunEditor(const ScheduleInformationBlock* session, ScheduleInformationBlock& edited) {
    TDialogEditSchedules editor(this, store_, time_, session, GetModule());
    // A negative result means the dialog could not be run, which is different from a cancel and
    // gets its own message.
    if (editor.Execute() < 0) {
        iEditorMessage(this, kTextResourcesUnavailable);
        return false;
    }
    // edited is written only past this point; after false the caller must not use it.
    if (!editor.Accepted())
        return false;
    edited = editor.Session();
    return true;
}

void TDialogDisplaySchedules::CmAdd() {
    // Tested before the editor opens, so that nobody fills in a session that cannot be added.
    if (static_cast<int>(sessions_.size()) >= kMaxSessions) {
        iEditorMessage(this, kTextTooManySessions);
        return;
    }
    ScheduleInformationBlock added;
    if (!RunEditor(nullptr, added))
        return;
    // The rules are tried on a copy, so a refused session leaves sessions_, the table and the file
    // as they were.
    std::vector<ScheduleInformationBlock> candidate = sessions_;
    candidate.push_back(std::move(added));
    if (unsigned message = CheckRules(candidate)) {
        iEditorMessage(this, message);
        return;
    }
    sessions_ = std::move(candidate);
    Rebuild();
    Save();
}

// Goes by the number in column 0 and not by the row's position, because open log rows push later
// sessions down. With four logs open under session 1, session 3 stands on row 6, and its "03"
// still gives index 2. Text that is no number, or a number outside the list, gives -1.
int TDialogDisplaySchedules::SessionIndex(int row) const {
    const std::string number = tree_->GetColumnText(row, 0);
    const char* p = number.c_str();
    long index = 0;
    if (!boScanInt(p, index))
        return -1;
    return index >= 1 && index <= static_cast<long>(sessions_.size()) ? static_cast<int>(index - 1) : -1;
}

// row receives the session row even when a log row is current. -1 without a message is possible
// too, when the row's number leads to no session.
int TDialogDisplaySchedules::CurrentSession(unsigned noneMessage, int& row) {
    row = SessionRow(tree_->GetCurSel());
    if (row < 0) {
        iEditorMessage(this, noneMessage);
        return -1;
    }
    return SessionIndex(row);
}

void TDialogDisplaySchedules::CmEdit() {
    int row = -1;
    const int found = CurrentSession(kTextNoSessionToEdit, row);
    if (found < 0)
        return;
    const size_t index = static_cast<size_t>(found);
    const bool expanded = IsExpanded(row);
    // Until the user cancels or the edited session keeps the rules.
    for (;;) {
        ScheduleInformationBlock edited;
        if (!RunEditor(&sessions_[index], edited))
            return;
        std::vector<ScheduleInformationBlock> candidate = sessions_;
        // The edited session takes the place of its old self, so it is not tested for overlap
        // against its own former times.
        candidate[index] = std::move(edited);
        if (unsigned message = CheckRules(candidate)) {
            iEditorMessage(this, message);
            continue;
        }
        sessions_ = std::move(candidate);
        Rebuild();
        if (expanded)
            Expand(row);
        Save();
        return;
    }
}

void TDialogDisplaySchedules::CmDelete() {
    int row = -1;
    const int index = CurrentSession(kTextNoSessionToDelete, row);
    if (index < 0)
        return;
    // Taking a session away cannot break a rule, so CheckRules is not asked. Rebuild then numbers
    // the remaining sessions from 01 again.
    sessions_.erase(sessions_.begin() + index);
    Rebuild();
    // An emptied schedule is saved too, so that the session does not come back.
    Save();
}

// Only the registry changes here; the file gets the new type at the next Save. With nothing
// selected, type 0 is written.
void TDialogDisplaySchedules::TypeChanged() {
    const int index = types_->GetSelIndex();
    vWriteConfigType(registry_, index >= 0 && index < kReceiverTypeCount ? index : 0);
}

void TDialogDisplaySchedules::CmComm() {
    // The built-in configurations are made before the communication dialog runs. Load afterwards
    // reads the file again and refreshes each session from the store, so that changes made
    // meanwhile show.
    store_.EnsureDefaultGroups();
    iRunReceiverComm(this, 0);
    Load();
}

void TDialogDisplaySchedules::CmHelp() { vEditorHelp(this, kSchedulesHelpContext); }

void vAddScheduleDialogResources(TModule& module) {
    // There is no OK button: accepted changes are already saved, so Close simply uses IDCANCEL.
    // The tree's frame carries the id under which the constructor creates the table.
    module.AddDialog(IDD_SCHEDULES, TDialogRes{"Edit Receiver Schedule", 390, 220, false, {
        {TControlKind::Static, -1, "Schedule Type", 8, 9, 54, 10},
        {TControlKind::ComboList, IDC_SCHEDULES_TYPE, "", 66, 7, 90, 14},
        {TControlKind::Static, -1, "Schedule Filename:", 8, 27, 70, 10},
        {TControlKind::Edit, IDC_SCHEDULES_FILE, "", 80, 25, 276, 12},
        {TControlKind::Button, IDC_SCHEDULES_CHOOSE, "...", 360, 24, 24, 14},
        {TControlKind::Frame, IDC_SCHEDULES_TREE, "", 6, 44, 322, 170},
        {TControlKind::Button, IDC_SCHEDULES_ADD, "&Add", 334, 44, 50, 14},
        {TControlKind::Button, IDC_SCHEDULES_EDIT, "&Edit", 334, 62, 50, 14},
        {TControlKind::Button, IDC_SCHEDULES_DELETE, "&Delete", 334, 80, 50, 14},
        {TControlKind::Button, IDC_SCHEDULES_COMM, "C&omm", 334, 110, 50, 14},
        {TControlKind::Button, IDCANCEL, "&Close", 334, 182, 50, 14},
        {TControlKind::Button, IDHELP, "&Help", 334, 200, 50, 14},
    }});
    // The session editor and the group options open from this dialog, so their templates are added
    // along with it.
    vAddSessionEditorResources(module);
    vAddGroupOptionsResources(module);
}

int iRunScheduleDialog(TWindow* parent, const VTimeSettings& time) {
    // The dialog keeps a reference to the store, so the store is declared first and outlives it.
    VQuintabeGroupHelper store;
    store.EnsureDefaultGroups();
    TModule& module = ProgramModule();
    vAddScheduleDialogResources(module);
    TDialogDisplaySchedules dialog(parent, store, os::UserRegistry(), time, &module);
    const int result = dialog.Execute();
    if (result < 0)
        iEditorMessage(parent, kTextResourcesUnavailable);
    return result;
}
