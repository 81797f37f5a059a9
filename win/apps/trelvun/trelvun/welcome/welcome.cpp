/*
 * Shows the start-up choice dialog and remembers whether to show it again. iRunWelcomeDialog makes
 * sure the template exists, returns at once when the stored flag is off, and otherwise passes on
 * the project name and executes the dialog. SetupWindow fills the controls from that name and the
 * flag, so the name must be set before Execute. A button's command records its choice and closes
 * the window; the check box only updates a member, which the destructor writes to the flags.
 */
#include "win/apps/trelvun/trelvun/welcome/welcome.h"

#include <wx/button.h>

#include "platform/ui/bitmap.h"
#include "platform/ui/controls.h"
#include "platform/ui/module.h"
#include "win/apps/trelvun/trelvun/pictures/pictures.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/validatr/valtexts.h"

using namespace owl;

namespace {

constexpr std::size_t kMaxProjectName = 299;
constexpr unsigned kTextReopen = 32111;
constexpr os::StringEntry kEntries[] = {{kTextReopen, "Re-open project <%s>"}};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

// A picture of the module on a button; the disabled one too when given.
void Picture(TWindow& dialog, int button, int picture, int disabled = 0) {
    // A dialog without a module of its own takes its pictures from the program's module.
    TModule& module = dialog.GetModule() ? *dialog.GetModule() : ProgramModule();
    auto* control = dynamic_cast<wxButton*>(dialog.GetDlgItem(button));
    if (!control) return;
    // When the picture cannot be loaded the button simply keeps its letter.
    if (auto dib = module.LoadBitmap(picture)) control->SetBitmap(TBitmap(*dib).GetWxBitmap());
    if (disabled)
        if (auto dib = module.LoadBitmap(disabled)) control->SetBitmapDisabled(TBitmap(*dib).GetWxBitmap());
}

}  // namespace

PWelcomeDlg::PWelcomeDlg(TWindow* parent, VStartupFlags flags)
    : TDialog(parent, IDD_WELCOME), reopen_(new TButton(this, IDC_WELCOME_REOPEN)),
      reopenLabel_(new TStatic(this, IDC_WELCOME_REOPEN_LABEL)), showBox_(new TCheckBox(this, IDC_WELCOME_SHOW)),
      flags_(std::move(flags)) {}

// The guard matters for a dialog that was never set up: show_ is still true then, and storing it
// would turn a switched-off dialog on again when iRunWelcomeDialog returns early.
PWelcomeDlg::~PWelcomeDlg() {
    // Stored however the dialog ended; a store that cannot be written keeps its old value.
    if (shown_)
        flags_.SetShowWelcome(show_);
}

void PWelcomeDlg::SetProjectName(const std::string& name) { projectName_ = name.substr(0, kMaxProjectName); }

// The table is static and shared by all instances, since its entries are member pointers applied
// to *this. Commands not listed go on to TDialog.
bool PWelcomeDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_WELCOME_NEW, &PWelcomeDlg::CmNew),
        OnCommand(IDC_WELCOME_OPEN, &PWelcomeDlg::CmOpen),
        OnCommand(IDC_WELCOME_REOPEN, &PWelcomeDlg::CmReopen),
        OnCommand(IDC_WELCOME_NONE, &PWelcomeDlg::CmNone),
        OnCommand(IDC_WELCOME_SHOW, &PWelcomeDlg::CmShowAtStartup),
    };
    return table.Find(*this, info) || TDialog::Find(info);
}

void PWelcomeDlg::SetupWindow() {
    TDialog::SetupWindow();
    // The pictures must be in the module before the Picture calls below load them.
    vAddProgramPictures(GetModule() ? *GetModule() : ProgramModule(),
                        {IDB_WELCOME_NEW, IDB_WELCOME_OPEN, IDB_WELCOME_NONE, IDB_WELCOME_REOPEN, IDB_WELCOME_REOPEN_OFF});
    Picture(*this, IDC_WELCOME_NEW, IDB_WELCOME_NEW);
    Picture(*this, IDC_WELCOME_OPEN, IDB_WELCOME_OPEN);
    Picture(*this, IDC_WELCOME_NONE, IDB_WELCOME_NONE);
    Picture(*this, IDC_WELCOME_REOPEN, IDB_WELCOME_REOPEN, IDB_WELCOME_REOPEN_OFF);
    shown_ = true;
    show_ = flags_.ShowWelcome();
    showBox_->SetCheck(show_ ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
    // Reached only when the dialog is executed directly with the flag off. The message is posted,
    // not sent, so the rest of the setup is done before the window closes.
    if (!show_)
        PostMessage(WM_CLOSE);
    if (!projectName_.empty()) {
        reopenLabel_->SetText(sFillText(sModuleText(kEntries, kTextReopen), {projectName_}));
    } else {
        // Without a recent project there is nothing to re-open: the button stays visible but
        // disabled, and its empty label is hidden.
        reopen_->EnableWindow(false);
        reopenLabel_->ShowWindow(SW_HIDE);
    }
    VCentreDialog(this).Centre();
}

void PWelcomeDlg::CmShowAtStartup() {
    show_ = showBox_->GetCheck() == TCheckBox::BF_CHECKED;
}

// The choice lives in the object, so the caller can read it after the window is gone; any other
// way of closing leaves it at 0.
void PWelcomeDlg::Choose(int choice) {
    choice_ = choice;
    CloseWindow(IDOK);
}

void vAddWelcomeDialogResources(TModule& module) {
    // The buttons are wide enough for their picture beside their letter.
    module.AddDialog(IDD_WELCOME, TDialogRes{"Welcome to Orbelle", 214, 140, false, {
        {TControlKind::Static, -1, "Please select one of the following options :", 10, 8, 190, 10},
        {TControlKind::Button, IDC_WELCOME_NEW, "&N", 14, 24, 34, 18},
        {TControlKind::Static, -1, "Create a new project", 56, 28, 150, 10},
        {TControlKind::Button, IDC_WELCOME_OPEN, "&O", 14, 46, 34, 18},
        {TControlKind::Static, -1, "Open an existing project", 56, 50, 150, 10},
        {TControlKind::Button, IDC_WELCOME_REOPEN, "&R", 14, 68, 34, 18},
        {TControlKind::Static, IDC_WELCOME_REOPEN_LABEL, "", 56, 72, 150, 10},
        {TControlKind::Button, IDC_WELCOME_NONE, "&W", 14, 90, 34, 18},
        {TControlKind::Static, -1, "Open &without a project", 56, 94, 150, 10},
        {TControlKind::CheckBox, IDC_WELCOME_SHOW, "&Show welcome at startup", 14, 118, 180, 12},
    }});
}

int iRunWelcomeDialog(TWindow* parent, const std::string& lastProjectName) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_WELCOME))
        vAddWelcomeDialogResources(module);
    PWelcomeDlg dialog(parent);
    // Checked before Execute, so that no window flashes up when the dialog is turned off.
    if (!dialog.IsShownAtStartup())
        return PWelcomeDlg::kNoChoice;
    dialog.SetProjectName(lastProjectName);
    dialog.Execute();
    return dialog.GetChoice();
}
