/*
 * Builds modal question dialogs from templates created in code, and closes each with the id of the
 * pressed button. The base constructor makes sure that the module holds the templates before the
 * dialog looks one up. SetupWindow then fills in the texts and the icon, and commands travel
 * through a chain of Find methods from the derived class to the base. The check box variant copies
 * the box's state into a member at each click, so it can be read once the window is gone.
 */
#include "win/owlext/dlgtype/dlgtype.h"

#include "win/owlext/centrdlg/centrdlg.h"

using namespace owl;

namespace {

// Runs inside the base class initialiser, so the templates are there before TDialog is
// constructed. A null module stands for the program's own.
TModule& WithResources(TModule* module) {
    TModule& m = module ? *module : ProgramModule();
    vAddQuestionDialogResources(m);
    return m;
}

// The common layout of both "to all" dialogs, which differ in the third button only. The buttons
// are 56 wide and start 67 apart, at 20, 87 and 154; the last ends at 210, leaving the same margin
// of 20 on a width of 230.
TDialogRes YesNo(int extraId, const char* extraText) {
    TDialogRes res;
    res.Cx = 230;
    res.Cy = 99;
    res.Controls = {
        {TControlKind::Icon, IDC_QUESTION_ICON, "", 16, 19, 21, 20},
        {TControlKind::Static, IDC_QUESTION_TEXT, "", 60, 10, 160, 54},
        {TControlKind::DefButton, IDYES, "&Yes", 20, 75, 56, 14},
        {TControlKind::Button, IDNO, "&No", 87, 75, 56, 14},
        {TControlKind::Button, extraId, extraText, 154, 75, 56, 14},
    };
    return res;
}

}  // namespace

void vAddQuestionDialogResources(TModule& module) {
    // IDD_OKCHECK is added last, so finding it means that an earlier call has added all three. A
    // new template must go in before it to keep this true.
    if (module.FindDialog(IDD_OKCHECK))
        return;
    module.AddDialog(IDD_NOTOALL, YesNo(IDNOTOALL, "No to &all"));
    module.AddDialog(IDD_YESTOALL, YesNo(IDYESTOALL, "Yes to &all"));
    TDialogRes ok;
    ok.Cx = 197;
    ok.Cy = 99;
    ok.Controls = {
        {TControlKind::DefButton, IDOK, "&OK", 105, 67, 46, 14},
        {TControlKind::Static, IDC_QUESTION_TEXT, "", 60, 10, 116, 54},
        {TControlKind::Icon, IDC_QUESTION_ICON, "", 16, 19, 21, 20},
        {TControlKind::CheckBox, IDC_QUESTION_CHECK, "Caption", 4, 85, 188, 12},
    };
    module.AddDialog(IDD_OKCHECK, ok);
}

PYesNoAbstractDlg::PYesNoAbstractDlg(TWindow* parent, TResId templ, const char* text, const char* caption,
                                     TModule* module)
    : TDialog(parent, templ, &WithResources(module)), text_(text ? text : ""), caption_(caption ? caption : "") {
    icon_ = new TStatic(this, IDC_QUESTION_ICON);
}

void PYesNoAbstractDlg::SetupWindow() {
    // The base call comes first, because the texts and the icon are sent to controls that must
    // exist by then.
    TDialog::SetupWindow();
    SetDlgItemText(IDC_QUESTION_TEXT, text_);
    SetCaption(caption_);
    icon_->HandleMessage(STM_SETICON, IDI_WARNING, 0);
    VCentreDialog(this).Centre();
}

bool PYesNoAbstractDlg::Find(TEventInfo& info) {
    // The table is built once and shared by all instances, as it holds member pointers and the
    // object is passed to Find. An id without an entry goes on to the base class.
    static const TResponseTable table{
        OnCommand(IDYES, &PYesNoAbstractDlg::CmYes),
        OnCommand(IDNO, &PYesNoAbstractDlg::CmNo),
    };
    return table.Find(*this, info) || TDialog::Find(info);
}

void PYesNoAbstractDlg::CmYes() { CloseWindow(IDYES); }
void PYesNoAbstractDlg::CmNo() { CloseWindow(IDNO); }

PNoToAllDlg::PNoToAllDlg(TWindow* parent, const char* text, const char* caption, TModule* module)
    : PYesNoAbstractDlg(parent, IDD_NOTOALL, text, caption, module) {}

bool PNoToAllDlg::Find(TEventInfo& info) {
    static const TResponseTable table{OnCommand(IDNOTOALL, &PNoToAllDlg::CmNoToAll)};
    return table.Find(*this, info) || PYesNoAbstractDlg::Find(info);
}

void PNoToAllDlg::CmNoToAll() { CloseWindow(IDNOTOALL); }

PYesToAllDlg::PYesToAllDlg(TWindow* parent, const char* text, const char* caption, TModule* module)
    : PYesNoAbstractDlg(parent, IDD_YESTOALL, text, caption, module) {}

bool PYesToAllDlg::Find(TEventInfo& info) {
    static const TResponseTable table{OnCommand(IDYESTOALL, &PYesToAllDlg::CmYesToAll)};
    return table.Find(*this, info) || PYesNoAbstractDlg::Find(info);
}

void PYesToAllDlg::CmYesToAll() { CloseWindow(IDYESTOALL); }

PCheckAbstractDlg::PCheckAbstractDlg(TWindow* parent, TResId templ, const char* text, const char* caption,
                                     const char* checkText, TModule* module)
    : PYesNoAbstractDlg(parent, templ, text, caption, module), checkText_(checkText ? checkText : "") {}

void PCheckAbstractDlg::SetupWindow() {
    PYesNoAbstractDlg::SetupWindow();
    SetDlgItemText(IDC_QUESTION_CHECK, checkText_);
    // Starts from the member, which is false until a click changes it.
    CheckDlgButton(IDC_QUESTION_CHECK, checked_);
}

bool PCheckAbstractDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnChildNotify(IDC_QUESTION_CHECK, BN_CLICKED, &PCheckAbstractDlg::BnCheckClicked),
    };
    return table.Find(*this, info) || PYesNoAbstractDlg::Find(info);
}

// The notification arrives after the box has changed, so this reads the new state.
void PCheckAbstractDlg::BnCheckClicked() { checked_ = IsDlgButtonChecked(IDC_QUESTION_CHECK); }

POkCheckDlg::POkCheckDlg(TWindow* parent, const char* text, const char* caption, const char* checkText,
                         TModule* module)
    : PCheckAbstractDlg(parent, IDD_OKCHECK, text, caption, checkText, module) {}
