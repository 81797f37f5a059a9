/*
 * Shows the configurations held in a group store as a list and opens the dialogs that change them.
 * The type picked in the combo decides which numbered keys Fill reads, and it is written to the
 * registry before a refill so that store and list agree on the dialect. The list is just a view:
 * commands change the store, then Fill reads it again from the first key. iRunLogGroupDialog
 * prepares the store and the templates before it runs the window.
 */
#include "win/apps/dunmoth/quintabe/editors/groupdlg.h"

#include <set>

#include "platform/ui/controls.h"
#include "win/apps/dunmoth/quintabe/editors/cfgopt.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/owlext/centrdlg/centrdlg.h"

using namespace owl;

namespace {

constexpr unsigned long kGroupsHelpContext = 122;
// Fill skips this name, so the group can be neither picked nor deleted from the list.
constexpr const char* kHiddenGroup = "RTCM_2021";

// The hook is built at the first call, so it can be set at any point of start-up. Setter and
// caller share this one object through the reference.
VReceiverCommHook& CommHook() {
    static VReceiverCommHook hook;
    return hook;
}

}  // namespace

// The array follows the order of the type numbers, which is also the order of the combo's rows. A
// number outside 0 to 6 gives 0.
unsigned uReceiverTypeText(int type) {
    static constexpr unsigned kTexts[kReceiverTypeCount] = {
        kTextReceiverCorvale, kTextReceiverCorvaleQ, kTextReceiverHalvorJ,   kTextReceiverZez3Av,
        kTextReceiverZid4Ar,  kTextReceiverTavarin61Q, kTextReceiverTavarin62,
    };
    return type >= 0 && type < kReceiverTypeCount ? kTexts[type] : 0;
}

void vSetReceiverCommHook(VReceiverCommHook hook) { CommHook() = std::move(hook); }

// An unset hook takes the same path as a window that could not be made, so callers need not show a
// message of their own.
int iRunReceiverComm(TWindow* parent, int mode) {
    const int result = CommHook() ? CommHook()(parent, mode) : -1;
    if (result < 0)
        iEditorMessage(parent, kTextResourcesUnavailable);
    return result;
}

TDialogQuintabeGroup::TDialogQuintabeGroup(TWindow* parent, int receiverType, VQuintabeGroupHelper& store,
                                           os::RegistryStore registry, TModule* module)
    : VDialog(parent, IDD_LOGGROUPS, module), type_(receiverType), store_(store), registry_(std::move(registry)),
      list_(new TListBox(this, IDC_LOGGROUPS_LIST)), types_(new TComboBox(this, IDC_LOGGROUPS_TYPE)) {}

// The members are still alive in the destructor's body, so the type can be written here however
// the dialog ended.
TDialogQuintabeGroup::~TDialogQuintabeGroup() { vWriteConfigType(registry_, type_); }

bool TDialogQuintabeGroup::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_LOGGROUPS_CLOSE, &TDialogQuintabeGroup::CmClose),
        OnCommand(IDOK, &TDialogQuintabeGroup::CmClose),
        OnCommand(IDC_LOGGROUPS_NEW, &TDialogQuintabeGroup::CmNew),
        OnCommand(IDC_LOGGROUPS_EDIT, &TDialogQuintabeGroup::CmEdit),
        OnChildNotify(IDC_LOGGROUPS_LIST, LBN_DBLCLK, &TDialogQuintabeGroup::CmEdit),
        OnCommand(IDC_LOGGROUPS_DELETE, &TDialogQuintabeGroup::CmDelete),
        OnCommand(IDC_LOGGROUPS_COMM, &TDialogQuintabeGroup::CmComm),
        OnCommand(IDHELP, &TDialogQuintabeGroup::CmHelp),
        OnChildNotify(IDC_LOGGROUPS_TYPE, CBN_SELCHANGE, &TDialogQuintabeGroup::TypeChanged),
    };
    // The dialog's own table is asked first; what it does not know goes to the base class.
    return table.Find(*this, info) || VDialog::Find(info);
}

void TDialogQuintabeGroup::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    // Row n of the combo must be type n, since type_ is used as a row here and read back as one in
    // TypeChanged.
    for (int type = 0; type < kReceiverTypeCount; ++type)
        types_->AddString(sEditorText(uReceiverTypeText(type)));
    // A type outside the table, such as 7, falls back to 0 before it is selected, stored or used
    // by Fill.
    if (type_ < 1 || type_ >= kReceiverTypeCount)
        type_ = 0;
    types_->SetSelIndex(type_);
    // The store works in the dialect of "ConfigType": it follows the list from the start.
    vWriteConfigType(registry_, type_);
    Fill();
}

void TDialogQuintabeGroup::Fill() {
    list_->ClearList();
    // Types 0 and 3 read the keys "1", "2" and so on; the others read "1_IS", "2_IS". This choice
    // must match the dialect the store takes from the registry.
    const bool plain = type_ == 0 || type_ == 3;
    std::set<std::string> shown;
    std::string name;
    // Keys count up from 1 and the first one without a name ends the loop, so a gap would hide
    // whatever follows it. A name found under two keys is listed once.
    for (int n = 1; store_.GetGroupNameByKey(name, (std::to_string(n) + (plain ? "" : "_IS")).c_str()); ++n)
        if (name != kHiddenGroup && shown.insert(name).second)
            list_->AddString(name);
    // The list box sorts its rows, so this selects the first name in sorted order, not the one of
    // key 1. The selection from before the refill is lost.
    list_->SetSelIndex(0);
}

void TDialogQuintabeGroup::TypeChanged() {
    const int index = types_->GetSelIndex();
    type_ = index >= 0 && index < kReceiverTypeCount ? index : 0;
    // Must come before Fill, which would otherwise ask the store for keys of the new type while it
    // still works in the old dialect.
    vWriteConfigType(registry_, type_);
    Fill();
}

// New passes an empty name and Edit the selected one. The list is refilled whatever the dialog
// returned, cancel included.
void TDialogQuintabeGroup::Options(const std::string& name) {
    VOptionsLogGroupDlg dialog(this, store_, name, false, VOptionsLogGroupDlg::kLogsTab,
                               VOptionsLogGroupDlg::kAllPages, GetModule());
    if (dialog.Execute() < 0)
        iEditorMessage(this, kTextResourcesUnavailable);
    Fill();
}

void TDialogQuintabeGroup::CmNew() { Options({}); }

void TDialogQuintabeGroup::CmEdit() {
    const int index = list_->GetSelIndex();
    if (index < 0) {
        iEditorMessage(this, kTextNoGroupToEdit);
        return;
    }
    Options(list_->GetString(index));
}

void TDialogQuintabeGroup::CmDelete() {
    const int index = list_->GetSelIndex();
    if (index < 0)
        return;
    const std::string name = list_->GetString(index);
    // The refusals come before the question, so the user is not asked to confirm a deletion that
    // will not happen.
    if (name == "*Survey") {
        iEditorMessage(this, kTextCannotDeleteSurvey);
        return;
    }
    if (name == "powerup" || name == "Powerup") {
        iEditorMessage(this, kTextCannotDeletePowerup);
        return;
    }
    if (iEditorMessage(this, kTextConfirmDeleteGroup, os::MB_YESNO | os::MB_ICONQUESTION, 0, name) != os::IDYES)
        return;
    store_.DeleteGroup(name.c_str());
    Fill();
}

// The built-in groups are made first so that they exist when the communication dialog opens. Its
// result is not needed: failure has been reported already, and the refill picks up changes made to
// the store.
void TDialogQuintabeGroup::CmComm() {
    store_.EnsureDefaultGroups();
    iRunReceiverComm(this, 1);
    Fill();
}

// There is nothing to confirm or undo at this point, as each command has already worked on the
// store itself.
void TDialogQuintabeGroup::CmClose() { CloseWindow(IDCANCEL); }

void TDialogQuintabeGroup::CmHelp() { vEditorHelp(this, kGroupsHelpContext); }

void vAddLogGroupDialogResources(TModule& module) {
    module.AddDialog(IDD_LOGGROUPS, TDialogRes{"Edit Receiver Configurations", 200, 154, false, {
        {TControlKind::Static, -1, "Receiver Type", 8, 10, 56, 10},
        {TControlKind::ComboList, IDC_LOGGROUPS_TYPE, "", 68, 8, 90, 14},
        {TControlKind::GroupBox, IDC_LOGGROUPS_FRAME, "Configuration", 6, 26, 188, 104},
        {TControlKind::ListBox, IDC_LOGGROUPS_LIST, "", 12, 38, 116, 86, LBS_SORT | LBS_NOTIFY},
        {TControlKind::Button, IDC_LOGGROUPS_NEW, "&New", 136, 38, 50, 14},
        {TControlKind::Button, IDC_LOGGROUPS_EDIT, "&Edit", 136, 56, 50, 14},
        {TControlKind::Button, IDC_LOGGROUPS_DELETE, "&Delete", 136, 74, 50, 14},
        {TControlKind::Button, IDC_LOGGROUPS_COMM, "C&omm", 136, 100, 50, 14},
        {TControlKind::DefButton, IDC_LOGGROUPS_CLOSE, "&Close", 40, 136, 50, 14},
        {TControlKind::Button, IDHELP, "&Help", 110, 136, 50, 14},
    }});
    // Options opens a dialog from these templates, so they are registered along with this one.
    vAddGroupOptionsResources(module);
}

int iRunLogGroupDialog(TWindow* parent, int receiverType) {
    // The dialog keeps a reference to the store, so the store is declared first and outlives it.
    VQuintabeGroupHelper store;
    store.EnsureDefaultGroups();
    TModule& module = ProgramModule();
    vAddLogGroupDialogResources(module);
    TDialogQuintabeGroup dialog(parent, receiverType, store, os::UserRegistry(), &module);
    const int result = dialog.Execute();
    if (result < 0)
        iEditorMessage(parent, kTextResourcesUnavailable);
    return result;
}
