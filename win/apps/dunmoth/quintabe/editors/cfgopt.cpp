/*
 * Runs the dialog that edits one configuration, with up to three tabs for its logs, position and
 * point, and the Logs page itself. The dialog owns the name edit and hands it to its pages; the
 * Logs page loads under the name it finds there when it is made and saves under the one there at
 * the end. The page works on its own copy, logs_, and redraws the table from it after every
 * change. OK first checks the name, logs and position together and goes on to the base dialog only
 * if nothing is wrong.
 */
#include "win/apps/dunmoth/quintabe/editors/cfgopt.h"

#include <algorithm>

#include "platform/os/textcase.h"
#include "platform/ui/controls.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/apps/dunmoth/quintabe/editors/cfgpages.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/groupcheck.h"
#include "win/apps/dunmoth/quintabe/editors/logoutput.h"
#include "win/apps/dunmoth/quintabe/editors/logpick.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/owlext/centrdlg/centrdlg.h"

using namespace owl;

namespace {

constexpr unsigned long kOptionsHelpContext = 202;

}  // namespace

// --- the Logs page ---

TPageGrpDetail::TPageGrpDetail(TWindow* parent, TEdit& nameEdit, VQuintabeGroupHelper& store, TModule* module)
    : VOptionsSftTabsDPage(parent, IDD_GROUPLOGS, "", module), nameEdit_(nameEdit), store_(store),
      name_(sGroupNameFromEdit(nameEdit.GetText())), table_(new VSftTreeTable(this, IDC_GROUPLOGS_TABLE)) {
    table_->DefineColumns({kTextColumnLogName, kTextColumnDestination, kTextColumnInterval, kTextColumnDescription});
    table_->SetSampleTexts({"RTCM2021", "Data Card", "ONTIME 3600", ""});
}

// This page's own commands are tried first; whatever the table doesn't know goes to the base
// class.
bool TPageGrpDetail::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_GROUPLOGS_ADD, &TPageGrpDetail::CmAdd),
        OnCommand(IDC_GROUPLOGS_REMOVE, &TPageGrpDetail::CmRemove),
        OnChildNotify(IDC_GROUPLOGS_TABLE, TSftTree::ntCellClick, &TPageGrpDetail::CellClicked),
    };
    return table.Find(*this, info) || VOptionsSftTabsDPage::Find(info);
}

void TPageGrpDetail::SetupWindow() {
    VOptionsSftTabsDPage::SetupWindow();
    // name_ was taken from the edit in the constructor, so the logs come from the configuration as
    // it was called when the page was made.
    logs_ = store_.ReadLogs(name_.c_str());
    Fill();
    // The page counts as modified from the start, not only after an edit.
    SetModified(true);
}

namespace {

// The logs' names in the current dialect's table.
std::vector<std::string> NamesOf(VQuintabeGroupHelper& store, const LogInfoList& logs) {
    // A log index has a meaning only within one dialect, so the current one is asked for each
    // time.
    const QuintabeDialect dialect = store.SelectFormats();
    std::vector<std::string> names;
    for (const LogInfoStruct& log : logs) {
        const char* name = LogName(dialect, log.logIndex);
        // An index outside the table still adds an entry, an empty one. That keeps names[i] in
        // step with logs[i], which the table and the lookups by name rely on.
        names.push_back(name ? name : "");
    }
    return names;
}

}  // namespace

std::vector<std::string> TPageGrpDetail::LogNames() const { return NamesOf(store_, logs_); }

// Rebuilds all rows from logs_, which also drops the selection; a caller that needs it has to set
// it again.
void TPageGrpDetail::Fill() {
    table_->ResetContent();
    const std::vector<std::string> names = LogNames();
    for (size_t i = 0; i < logs_.size(); ++i) {
        const LogInfoStruct& log = logs_[i];
        table_->AddRow({names[i], sDestinationText(log.port), sIntervalText(log.trigger, log.period),
                        std::string(FieldText(log.description))});
    }
}

// Lets the user pick logs from the current dialect. The picker returns a complete new list, so a
// log missing from it disappears from the configuration.
void TPageGrpDetail::CmAdd() {
    TDialogLogList picker(this, logs_, store_.SelectFormats(), GetModule());
    // Mode works both ways: it tells the picker what to do and afterwards holds how it ended.
    picker.Mode = TDialogLogList::kModeAdd;
    if (picker.Execute() < 0) {
        iEditorMessage(this, kTextResourcesUnavailable);
        return;
    }
    if (picker.Mode != TDialogLogList::kResultOk)
        return;
    if (table_->GetCount() > TDialogLogList::kMaxLogs) {
        iEditorMessage(this, kTextTooManyLogs);
        return;
    }
    LogInfoList chosen = picker.Result();
    // Logs that were already there keep their destination and interval.
    for (LogInfoStruct& log : chosen) {
        // Logs are matched by index, which is comparable because the picker was given the current
        // dialect.
        auto old = std::find_if(logs_.begin(), logs_.end(), [&](const LogInfoStruct& o) { return o.logIndex == log.logIndex; });
        if (old != logs_.end()) {
            // Just these four fields are carried over; the rest of the entry is the picker's, and
            // a newly added log keeps all of the picker's values.
            log.trigger = old->trigger;
            log.period = old->period;
            log.offset = old->offset;
            log.port = old->port;
        }
    }
    logs_ = std::move(chosen);
    Fill();
}

void TPageGrpDetail::CmRemove() {
    const int row = table_->GetCurSel();
    if (row < 0) {
        iEditorMessage(this, kTextNoLogToRemove);
        return;
    }
    if (table_->GetCount() == 1) {
        logs_.clear();
    } else {
        const std::vector<std::string> names = LogNames();
        // The log is found by the name shown in the row, not by the row's number. The position in
        // names is also the position in logs_.
        const auto at = std::find(names.begin(), names.end(), table_->GetColumnText(row, 0));
        if (at != names.end())
            logs_.erase(logs_.begin() + (at - names.begin()));
    }
    Fill();
}

// A click on a cell opens the small editor for that column, and the table is then redrawn from
// logs_.
void TPageGrpDetail::CellClicked() {
    const int row = table_->GetCurSel();
    if (row < 0)
        return;
    const std::vector<std::string> names = LogNames();
    const auto at = std::find(names.begin(), names.end(), table_->GetColumnText(row, 0));
    if (at == names.end())
        return;
    // A reference into logs_, not a copy: the popup works on the stored entry, and Fill() then
    // shows the result.
    LogInfoStruct& log = logs_[static_cast<size_t>(at - names.begin())];
    int result = 0;
    // Column 1 is the destination and column 2 the interval. The name and the description can't be
    // edited here, so those clicks return without a redraw.
    switch (table_->GetMouseColumn()) {
    case 1: result = TDlgPopPort(this, log, GetModule()).Execute(); break;
    case 2: result = TDlgPopTrigger(this, log, store_.SelectFormats(), GetModule()).Execute(); break;
    default: return;
    }
    if (result < 0)
        iEditorMessage(this, kTextResourcesUnavailable);
    Fill();
    // Fill() emptied the table; the number of rows is unchanged, so the same row can be selected
    // again.
    table_->SetCurSel(row);
}

bool TPageGrpDetail::Save() {
    if (logs_.empty())
        return true;
    // The name is read again here because the user may have changed it since the logs were loaded.
    const std::string name = sGroupNameFromEdit(nameEdit_.GetText());
    if (!store_.WriteLogs(logs_, name.c_str()))
        iEditorMessage(this, kTextSaveLogsFailed);
    return true;
}

// --- the dialog ---

VOptionsLogGroupDlg::VOptionsLogGroupDlg(TWindow* parent, VQuintabeGroupHelper& store, const std::string& name,
                                         bool readOnlyName, int firstTab, unsigned pages, TModule* module)
    : VOptionsSftTabsDlg(parent, IDD_GROUPOPTIONS, "", IDC_GROUPOPTIONS_TABS, module), store_(store), name_(name),
      readOnlyName_(readOnlyName), powerup_(os::EqualsNoCase(name, "powerup")), firstTab_(firstTab), pages_(pages),
      nameEdit_(new TEdit(this, IDC_GROUPOPTIONS_NAME, kGroupNameEditChars)) {}

bool VOptionsLogGroupDlg::Find(TEventInfo& info) {
    static const TResponseTable table{OnCommand(IDHELP, &VOptionsLogGroupDlg::CmHelp)};
    return table.Find(*this, info) || VOptionsSftTabsDlg::Find(info);
}

void VOptionsLogGroupDlg::SetupWindow() {
    VOptionsSftTabsDlg::SetupWindow();
    VCentreDialog(this).Centre();
    // An empty name means a new configuration. The callback tells the counter which names are
    // taken, so the proposal doesn't clash with a stored group.
    if (name_.empty())
        name_ = VGroupNameCounter::Program().Propose([this](const std::string& n) { return store_.HasGroup(n.c_str()); });
    // Must come before the pages are made, because the Logs page reads its configuration's name
    // from this edit in its constructor.
    nameEdit_->SetText(name_);
    nameEdit_->SetReadOnly(readOnlyName_);
    TModule* module = GetModule();
    TSftTabs* tabs = GetTabControl();
    // The tabs in their fixed order, each only when its page is enabled.
    int shown[3] = {-1, -1, -1};
    // shown[] turns a fixed tab number into the real one, or -1 for a page left out. Without the
    // Position page, Logs is tab 0 and Point is tab 1.
    if (pages_ & kLogsPage) {
        logs_ = new TPageGrpDetail(this, *nameEdit_, store_, module);
        tabs->SetTabPage(shown[kLogsTab] = tabs->AddTab(sEditorText(kTextTabLogs)), logs_);
    }
    if (pages_ & kPositionPage) {
        position_ = new TPagePositionDetail(this, *nameEdit_, store_, module);
        tabs->SetTabPage(shown[kPositionTab] = tabs->AddTab(sEditorText(kTextTabPosition)), position_);
    }
    if (pages_ & kPointPage) {
        site_ = new TPageSiteDetail(this, *nameEdit_, store_, module);
        tabs->SetTabPage(shown[kPointTab] = tabs->AddTab(sEditorText(kTextTabPoint)), site_);
    }
    // With no page enabled there is nothing to activate, and the fallback to tab 0 below would
    // point at a tab that doesn't exist.
    if (tabs->GetCount() == 0) return;
    // firstTab_ uses the fixed numbering. If it is out of range or its page is left out, the first
    // tab shown is opened instead.
    const int first = firstTab_ >= 0 && firstTab_ < 3 && shown[firstTab_] >= 0 ? shown[firstTab_] : 0;
    // The Position page is made (and so saved) even when the user never opens it.
    ActivateTabs(shown[kPositionTab] >= 0 ? shown[kPositionTab] : first, tabs);
    // After the Position page has been activated, this moves to the tab that was asked for, unless
    // it is already in front.
    if (tabs->GetCurSel() != first)
        tabs->SelectAsUser(first);
}

// All checks come before the base class's OK, so a refused configuration leaves the dialog open
// and the user's entries in place.
void VOptionsLogGroupDlg::CmOk() {
    VGroupCheckInput input;
    input.editText = nameEdit_->GetText();
    input.plainDialect = store_.SelectFormats() == QuintabeDialect::Plain;
    // A page left out is checked as it is stored: its logs or position stay.
    input.logNames = logs_ ? logs_->LogNames() : NamesOf(store_, store_.ReadLogs(name_.c_str()));
    // Without a Position page the two flags keep the defaults of VGroupCheckInput.
    if (position_) {
        input.noPosition = position_->NoPosition();
        input.fixedKnownPosition = position_->FixedKnownPosition();
    }
    const VGroupCheck check = vCheckGroup(input);
    if (check.message) {
        iEditorMessage(this, check.message, os::MB_OK | os::MB_ICONEXCLAMATION, check.caption);
        if (check.focusName)
            nameEdit_->SetFocus();
        // The tab is searched for by its page, since its number depends on which pages are
        // enabled.
        if (check.showPosition && position_)
            for (int tab = 0; tab < GetTabControl()->GetCount(); ++tab)
                if (GetTabControl()->GetTabPage(tab) == position_) GetTabControl()->SelectAsUser(tab);
        return;
    }
    if (powerup_)
        nameEdit_->SetReadOnly(true);
    // Uses the text that was checked, turned into a name by the same function that the Logs page
    // uses when it saves.
    name_ = sGroupNameFromEdit(input.editText);
    VOptionsSftTabsDlg::CmOk();
}

void VOptionsLogGroupDlg::CmHelp() { vEditorHelp(this, kOptionsHelpContext); }

// Registers the templates and texts that the dialog and its pages refer to by ID, so it has to run
// before the dialog is opened with this module.
void vAddGroupOptionsResources(TModule& module) {
    module.AddDialog(IDD_GROUPOPTIONS, TDialogRes{"Configuration Options", 360, 220, false, {
        {TControlKind::Static, -1, "Configuration Name", 8, 9, 70, 10},
        {TControlKind::Edit, IDC_GROUPOPTIONS_NAME, "", 80, 7, 60, 13},
        {TControlKind::Frame, IDC_GROUPOPTIONS_TABS, "", 4, 26, 352, 170},
        {TControlKind::DefButton, IDOK, "OK", 105, 202, 50, 14},
        {TControlKind::Button, IDCANCEL, "Cancel", 160, 202, 50, 14},
        {TControlKind::Button, IDHELP, "Help", 215, 202, 50, 14},
    }});
    // A page has no caption because it sits inside the tab frame: 348 by 150 fits into 352 by 170
    // and leaves 20 units of height for the tabs.
    module.AddDialog(IDD_GROUPLOGS, TDialogRes{"", 348, 150, false, {
        {TControlKind::Frame, IDC_GROUPLOGS_TABLE, "", 4, 4, 340, 120},
        {TControlKind::Button, IDC_GROUPLOGS_ADD, "&Add", 110, 130, 50, 14},
        {TControlKind::Button, IDC_GROUPLOGS_REMOVE, "&Remove", 180, 130, 50, 14},
    }});
    vAddPointPageResources(module);
    vAddLogPickerResources(module);
    vAddEditorStrings(module);
}
