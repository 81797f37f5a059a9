#include "win/apps/trelvun/trelvun/welcome/welcome.h"

#include "platform/ui/controls.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/validatr/valtexts.h"

using namespace owl;

namespace {

constexpr std::size_t kMaxProjectName = 299;
constexpr unsigned kTextReopen = 32111;
constexpr os::StringEntry kEntries[] = {{kTextReopen, "Re-open project <%s>"}};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

PWelcomeDlg::PWelcomeDlg(TWindow* parent, VStartupFlags flags)
    : TDialog(parent, IDD_WELCOME), reopen_(new TButton(this, IDC_WELCOME_REOPEN)),
      reopenLabel_(new TStatic(this, IDC_WELCOME_REOPEN_LABEL)), showBox_(new TCheckBox(this, IDC_WELCOME_SHOW)),
      flags_(std::move(flags)) {}

PWelcomeDlg::~PWelcomeDlg() {
    // Stored however the dialog ended; a store that cannot be written keeps its old value.
    if (shown_)
        flags_.SetShowWelcome(show_);
}

void PWelcomeDlg::SetProjectName(const std::string& name) { projectName_ = name.substr(0, kMaxProjectName); }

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
    shown_ = true;
    show_ = flags_.ShowWelcome();
    showBox_->SetCheck(show_ ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
    if (!show_)
        PostMessage(WM_CLOSE);
    if (!projectName_.empty()) {
        reopenLabel_->SetText(sFillText(sModuleText(kEntries, kTextReopen), {projectName_}));
    } else {
        reopen_->EnableWindow(false);
        reopenLabel_->ShowWindow(SW_HIDE);
    }
    VCentreDialog(this).Centre();
}

void PWelcomeDlg::CmShowAtStartup() {
    show_ = showBox_->GetCheck() == TCheckBox::BF_CHECKED;
}

void PWelcomeDlg::Choose(int choice) {
    choice_ = choice;
    CloseWindow(IDOK);
}

void vAddWelcomeDialogResources(TModule& module) {
    module.AddDialog(IDD_WELCOME, TDialogRes{"Welcome to Orbelle", 200, 130, false, {
        {TControlKind::Static, -1, "Please select one of the following options :", 10, 8, 180, 10},
        {TControlKind::Button, IDC_WELCOME_NEW, "&N", 14, 24, 20, 16},
        {TControlKind::Static, -1, "Create a new project", 40, 28, 150, 10},
        {TControlKind::Button, IDC_WELCOME_OPEN, "&O", 14, 44, 20, 16},
        {TControlKind::Static, -1, "Open an existing project", 40, 48, 150, 10},
        {TControlKind::Button, IDC_WELCOME_REOPEN, "&R", 14, 64, 20, 16},
        {TControlKind::Static, IDC_WELCOME_REOPEN_LABEL, "", 40, 68, 150, 10},
        {TControlKind::Button, IDC_WELCOME_NONE, "&W", 14, 84, 20, 16},
        {TControlKind::Static, -1, "Open without a project", 40, 88, 150, 10},
        {TControlKind::CheckBox, IDC_WELCOME_SHOW, "&Show welcome at startup", 14, 108, 170, 12},
    }});
}

int iRunWelcomeDialog(TWindow* parent, const std::string& lastProjectName) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_WELCOME))
        vAddWelcomeDialogResources(module);
    PWelcomeDlg dialog(parent);
    if (!dialog.IsShownAtStartup())
        return PWelcomeDlg::kNoChoice;
    dialog.SetProjectName(lastProjectName);
    dialog.Execute();
    return dialog.GetChoice();
}
