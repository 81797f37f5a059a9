/*
 * Runs three modal pickers: one chooses which logs a configuration has, the others set the port
 * and the interval of a single log. The list picker works on its own copy and hands back a new
 * list, while the two small ones hold a reference to the caller's record and write to it in CmOk.
 * That record must therefore outlive the dialog. Defaults, period checks and texts come from the
 * log output functions, and row numbers of the list serve as log indexes throughout.
 */
#include "win/apps/dunmoth/quintabe/editors/logpick.h"

#include "toolkits/sfttree/sfttable.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/logoutput.h"
#include "win/apps/dunmoth/quintabe/editors/pointdata.h"
#include "win/owlext/centrdlg/centrdlg.h"

using namespace owl;

namespace {

constexpr unsigned long kPickerHelpContext = 226;

}  // namespace

// --- the log list ---

TDialogLogList::TDialogLogList(TWindow* parent, const LogInfoList& current, QuintabeDialect dialect, TModule* module)
    : VDialog(parent, IDD_LOGLIST, module), table_(new VSftTreeTable(this, IDC_LOGLIST_TABLE)), current_(current),
      dialect_(dialect) {
    table_->DefineColumns({kTextPickerColumnLog, kTextPickerColumnDescription});
    table_->SetSampleTexts({"ABCDEFGHIJKLMN", ""});
}

bool TDialogLogList::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_LOGLIST_OK, &TDialogLogList::CmOk),
        OnCommand(IDC_LOGLIST_CANCEL, &TDialogLogList::CmCancel),
        OnCommand(IDC_PICKER_HELP, &TDialogLogList::CmHelp),
        OnChildNotify(IDC_LOGLIST_TABLE, TSftTree::ntCellClick, &TDialogLogList::CellClicked),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void TDialogLogList::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    // Rows are added in the order of the dialect's table, so row and log index are the same
    // number. SetupWindow and CmOk both rely on this; sorting the rows would break it.
    for (int i = 0; i < LogNameCount(dialect_); ++i) {
        const int row = table_->AddRow({LogName(dialect_, i), LogDescription(dialect_, i)});
        table_->SetItemBitmap(row, TItemPicture::Unchecked);
    }
    // A log whose index has no row here, such as 14 in a table of 12, gets no check mark. As CmOk
    // collects from the rows alone, such a log is absent from the result.
    for (const LogInfoStruct& log : current_)
        if (log.logIndex >= 0 && log.logIndex < table_->GetCount())
            table_->SetItemBitmap(log.logIndex, TItemPicture::Checked);
    // Mode still holds the caller's input at this point; CmOk and CmCancel later overwrite it with
    // the outcome.
    if (Mode == kModeEdit)
        SetCaption(sEditorText(kTextEditLogs));
}

// The check mark is kept nowhere but in the row's bitmap.
bool TDialogLogList::IsChecked(int row) const { return table_->GetItemBitmap(row) == TItemPicture::Checked; }

void TDialogLogList::CellClicked() {
    const int row = table_->GetCurSel();
    // Only a click on the first column of a named row toggles it, so clicking a description leaves
    // the mark alone.
    if (row < 0 || table_->GetMouseColumn() != 0 || table_->GetColumnText(row, 0).empty())
        return;
    table_->SetItemBitmap(row, IsChecked(row) ? TItemPicture::Unchecked : TItemPicture::Checked);
}

// The list is built anew from the checked rows, in table order. Each log gets its default output
// even if it was in the current list with other settings, as current_ serves only for the marks at
// the start.
void TDialogLogList::CmOk() {
    LogInfoList chosen;
    for (int row = 0; row < table_->GetCount(); ++row) {
        if (!IsChecked(row) || table_->GetColumnText(row, 0).empty())
            continue;
        const VLogDefaultOutput out = vDefaultLogOutput(dialect_ == QuintabeDialect::Plain, row);
        LogInfoStruct log;
        log.trigger = out.trigger;
        log.period = out.period;
        log.port = out.port;
        SetFieldText(log.description, table_->GetColumnText(row, 1));
        log.logIndex = row;
        chosen.push_back(log);
    }
    // Ten logs pass, eleven do not. The dialog then stays open with its marks, and neither Mode
    // nor result_ has changed.
    if (static_cast<int>(chosen.size()) > kMaxLogs) {
        iEditorMessage(this, kTextTooManyLogs);
        return;
    }
    result_ = std::move(chosen);
    Mode = kResultOk;
    CloseWindow(IDOK);
}

// result_ is left untouched, so the caller has to look at Mode before using it.
void TDialogLogList::CmCancel() {
    Mode = kResultCancel;
    CloseWindow(IDCANCEL);
}

void TDialogLogList::CmHelp() { vEditorHelp(this, kPickerHelpContext); }

// --- the destination ---

TDlgPopPort::TDlgPopPort(TWindow* parent, LogInfoStruct& log, TModule* module)
    : VDialog(parent, IDD_POPPORT, module), log_(log) {}

// The three buttons share one handler, which notes only that a choice was made; CmOk reads which
// button it was.
bool TDlgPopPort::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_POPPORT_OK, &TDlgPopPort::CmOk),
        OnCommand(IDC_POPPORT_CANCEL, &TDlgPopPort::CmCancel),
        OnCommand(IDC_PICKER_HELP, &TDlgPopPort::CmHelp),
        OnCommand(IDC_POPPORT_COM1, &TDlgPopPort::PortClicked),
        OnCommand(IDC_POPPORT_COM2, &TDlgPopPort::PortClicked),
        OnCommand(IDC_POPPORT_CARD, &TDlgPopPort::PortClicked),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void TDlgPopPort::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    CheckDlgButton(IDC_POPPORT_COM1, log_.port == kPortCom1);
    CheckDlgButton(IDC_POPPORT_COM2, log_.port == kPortCom2);
    CheckDlgButton(IDC_POPPORT_CARD, log_.port == kPortDataCard);
    // Ports 1 to 3 count as already chosen. With another value, such as 0, OK leaves the record
    // alone until a button is clicked.
    chosen_ = log_.port >= kPortCom1 && log_.port <= kPortDataCard;
}

void TDlgPopPort::CmOk() {
    // Without a choice another destination stays as it is.
    if (chosen_) {
        if (IsDlgButtonChecked(IDC_POPPORT_COM1))
            log_.port = kPortCom1;
        else if (IsDlgButtonChecked(IDC_POPPORT_COM2))
            log_.port = kPortCom2;
        else if (IsDlgButtonChecked(IDC_POPPORT_CARD))
            log_.port = kPortDataCard;
    }
    CloseWindow(IDOK);
}

void TDlgPopPort::CmHelp() { vEditorHelp(this, kPickerHelpContext, false); }

// --- the interval ---

TDlgPopTrigger::TDlgPopTrigger(TWindow* parent, LogInfoStruct& log, QuintabeDialect dialect, TModule* module)
    : VDialog(parent, IDD_POPTRIGGER, module), log_(log), dialect_(dialect),
      period_(new VComboBoxExt(this, IDC_POPTRIGGER_PERIOD, 7)) {}

bool TDlgPopTrigger::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_POPTRIGGER_OK, &TDlgPopTrigger::CmOk),
        OnCommand(IDC_POPTRIGGER_CANCEL, &TDlgPopTrigger::CmCancel),
        OnCommand(IDC_PICKER_HELP, &TDlgPopTrigger::CmHelp),
        OnCommand(IDC_POPTRIGGER_ONCHANGED, &TDlgPopTrigger::TriggerClicked),
        OnCommand(IDC_POPTRIGGER_ONTIME, &TDlgPopTrigger::TriggerClicked),
        OnChildNotify(IDC_POPTRIGGER_PERIOD, EN_KILLFOCUS, &TDlgPopTrigger::PeriodLeft),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void TDlgPopTrigger::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    // The name can be null, and adding a null pointer to a string is undefined, hence the empty
    // text in its place.
    const char* name = LogName(dialect_, log_.logIndex);
    SetCaption(sEditorText(kTextIntervalCaption) + (name ? name : ""));
    for (const char* choice : kPeriodChoices)
        period_->AddString(choice);
    // An on-change log has no period to show, so the field is preset to index 2 of the choices,
    // "1", ready for a switch to on time.
    if (log_.trigger == kTriggerOnChange) {
        CheckDlgButton(IDC_POPTRIGGER_ONCHANGED, true);
        period_->SetSelIndex(2);
    } else if (log_.trigger == kTriggerOnTime) {
        CheckDlgButton(IDC_POPTRIGGER_ONTIME, true);
        period_->SetText(sPeriodText(log_.period));
    }
    // With any other trigger neither button is checked here and OK does nothing until one is
    // clicked.
    chosen_ = log_.trigger == kTriggerOnChange || log_.trigger == kTriggerOnTime;
    EnablePeriod();
}

// The field is off only while on change is checked, so it is usable when no trigger is known yet.
void TDlgPopTrigger::EnablePeriod() { period_->EnableWindow(!IsDlgButtonChecked(IDC_POPTRIGGER_ONCHANGED)); }

void TDlgPopTrigger::TriggerClicked() {
    chosen_ = true;
    EnablePeriod();
}

// Returns false even though the field now holds a valid replacement, so that CmOk stops and the
// user sees the new value before pressing OK again.
bool TDlgPopTrigger::CheckPeriod() {
    const VPeriodCheck check = vCheckPeriodText(period_->GetText());
    if (!check.message)
        return true;
    iEditorMessage(this, check.message);
    period_->SetText(check.replacement);
    period_->SetFocus();
    return false;
}

void TDlgPopTrigger::PeriodLeft() {
    // Not while the dialog is going: Cancel keeps nothing of the field.
    if (IsWindow() && period_->IsWindowEnabled())
        CheckPeriod();
}

// The period is checked again here, because OK can arrive without the field having lost the focus.
void TDlgPopTrigger::CmOk() {
    if (!chosen_)
        return;
    if (IsDlgButtonChecked(IDC_POPTRIGGER_ONCHANGED)) {
        // Just the trigger changes; period and offset keep the values they had in the record.
        log_.trigger = kTriggerOnChange;
    } else if (IsDlgButtonChecked(IDC_POPTRIGGER_ONTIME)) {
        // A period the receiver does not take is never stored.
        if (!CheckPeriod())
            return;
        log_.trigger = kTriggerOnTime;
        // The check has passed, so the number lies between 0.1 and 3600 and the fallback to 0 for
        // unreadable text cannot occur.
        log_.period = dFieldNumber(period_->GetText());
        log_.offset = 0;
    } else {
        return;
    }
    CloseWindow(IDOK);
}

void TDlgPopTrigger::CmHelp() { vEditorHelp(this, kPickerHelpContext, false); }

// Has to run before a picker is executed, as the dialogs find their templates by id in the module.
// The help button has the same id in all three, which works because each dialog looks it up in its
// own table.
void vAddLogPickerResources(TModule& module) {
    module.AddDialog(IDD_LOGLIST, TDialogRes{"Add Logs", 280, 180, false, {
        {TControlKind::Frame, IDC_LOGLIST_TABLE, "", 6, 6, 268, 146},
        {TControlKind::DefButton, IDC_LOGLIST_OK, "OK", 56, 160, 50, 14},
        {TControlKind::Button, IDC_LOGLIST_CANCEL, "Cancel", 115, 160, 50, 14},
        {TControlKind::Button, IDC_PICKER_HELP, "Help", 174, 160, 50, 14},
    }});
    module.AddDialog(IDD_POPPORT, TDialogRes{"Edit Destination", 150, 96, false, {
        {TControlKind::GroupBox, IDC_POPPORT_GROUP, "Log to Destination", 6, 4, 80, 64},
        {TControlKind::RadioButton, IDC_POPPORT_COM1, "COM1", 14, 18, 60, 12},
        {TControlKind::RadioButton, IDC_POPPORT_COM2, "COM2", 14, 33, 60, 12},
        {TControlKind::RadioButton, IDC_POPPORT_CARD, "Data Card", 14, 48, 66, 12},
        {TControlKind::DefButton, IDC_POPPORT_OK, "OK", 94, 8, 50, 14},
        {TControlKind::Button, IDC_POPPORT_CANCEL, "Cancel", 94, 26, 50, 14},
        {TControlKind::Button, IDC_PICKER_HELP, "Help", 94, 44, 50, 14},
    }});
    module.AddDialog(IDD_POPTRIGGER, TDialogRes{"Interval Detail", 170, 90, false, {
        {TControlKind::RadioButton, IDC_POPTRIGGER_ONCHANGED, "ON CHANGED", 8, 8, 90, 12},
        {TControlKind::RadioButton, IDC_POPTRIGGER_ONTIME, "ON TIME", 8, 24, 90, 12},
        {TControlKind::Static, -1, "Period:", 8, 46, 30, 10},
        {TControlKind::ComboBox, IDC_POPTRIGGER_PERIOD, "", 40, 44, 50, 14},
        {TControlKind::Static, -1, "(Sec)", 94, 46, 24, 10},
        {TControlKind::DefButton, IDC_POPTRIGGER_OK, "OK", 114, 6, 50, 14},
        {TControlKind::Button, IDC_POPTRIGGER_CANCEL, "Cancel", 114, 24, 50, 14},
        {TControlKind::Button, IDC_PICKER_HELP, "Help", 114, 42, 50, 14},
    }});
}
