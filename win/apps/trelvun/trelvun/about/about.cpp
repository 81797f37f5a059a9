#include "win/apps/trelvun/trelvun/about/about.h"

#include "platform/ui/controls.h"
#include "win/owlext/applicat/applicat.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/validatr/valtexts.h"

using namespace owl;

namespace {

constexpr unsigned kTextProgramName = 220;

std::string ProgramName() {
    const std::string name = sModuleText({}, kTextProgramName);
    return name.empty() ? "Orbelle" : name.substr(0, 31);
}

}  // namespace

std::string sAboutVersionText(const std::string& label, const std::string& product, const std::string& privateBuild) {
    return privateBuild.empty() ? label + " " + product + " " : label + " " + product + " - " + privateBuild;
}

TDialogAbout::TDialogAbout(TWindow* parent, int resId, const std::string& title,
                           std::unique_ptr<TProjectRCVersion> version, TModule* module)
    : TDialog(parent, resId ? resId : IDD_ABOUT, module), title_(title.substr(0, 63)),
      version_(version ? std::move(version) : ProgramVersion()) {}

void TDialogAbout::SetupWindow() {
    TDialog::SetupWindow();
    if (!title_.empty())
        SetDlgItemText(IDC_ABOUT_TITLE, title_);
    VCentreDialog(this).Centre();

    std::string product, privateBuild, build;
    if (version_->GetProductName(product) && version_->GetProductVersion(product)) {
        version_->GetPrivateBuild(privateBuild);
        SetDlgItemText(IDC_ABOUT_VERSION, sAboutVersionText(GetDlgItemText(IDC_ABOUT_VERSION), product, privateBuild));
    }
    if (version_->GetBuildNumber(build))
        SetDlgItemText(IDC_ABOUT_BUILD, sFillText(GetDlgItemText(IDC_ABOUT_BUILD), {build}));
    SetDlgItemText(IDC_ABOUT_BLANK, " ");
}

void vAddAboutDialogResources(TModule& module) {
    module.AddDialog(IDD_ABOUT, TDialogRes{"About", 220, 110, false, {
        {TControlKind::Static, IDC_ABOUT_TITLE, "Orbelle", 10, 10, 200, 14},
        {TControlKind::Static, -1, "GNSS survey preparation", 10, 28, 200, 10},
        {TControlKind::Static, IDC_ABOUT_VERSION, "Version", 10, 44, 200, 10},
        {TControlKind::Static, IDC_ABOUT_BUILD, "Build %s", 10, 56, 200, 10},
        {TControlKind::Static, IDC_ABOUT_BLANK, "", 10, 68, 200, 10},
        {TControlKind::DefButton, IDOK, "OK", 85, 88, 50, 14},
    }});
}

int iExecuteAboutBox(TWindow* parent) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_ABOUT))
        vAddAboutDialogResources(module);
    return TDialogAbout(parent, 0, ProgramName()).Execute();
}

void vInstallProgramVersionReader() {
    VApplication::SetVersionReader([](std::string& product, std::string& privateBuild) {
        const auto version = ProgramVersion();
        if (!version->GetProductVersion(product))
            return false;
        version->GetPrivateBuild(privateBuild);
        return true;
    });
}
