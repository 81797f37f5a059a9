#include "win/apps/trelvun/trelvun/about/about.h"

#include <optional>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/os/atomicfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/messagebox.h"
#include "win/owlext/applicat/applicat.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/validatr/valtexts.h"

using namespace owl;

namespace {

constexpr unsigned kTextProgramName = 220;

constexpr const char* kTextLicenseMissing = "The license file can not be found";
constexpr const char* kTextLicenseCaption = "Error";

// The text box is made by the dialog: templates hold single-line edits only.
void AddLicenseDialog(TModule& module) {
    module.AddDialog(IDD_LICENSE, TDialogRes{"License Agreement", 300, 194, false, {
        {TControlKind::DefButton, IDOK, "OK", 125, 174, 50, 14},
    }});
}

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

TResult TDialogAbout::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_ABOUT_LICENSE) {
        iExecuteLicenseDialog(this, sLicenseFilePath());
        return 0;
    }
    return TDialog::EvCommand(id, control, notifyCode);
}

TDialogLicense::TDialogLicense(TWindow* parent, std::string text, TModule* module)
    : TDialog(parent, IDD_LICENSE, module), contents_(std::move(text)),
      text_(new TEdit(this, IDC_LICENSE_TEXT, "", DialogUnitsToPixelsX(7), DialogUnitsToPixelsY(7),
                      DialogUnitsToPixelsX(286), DialogUnitsToPixelsY(160), 0, true)) {}

void TDialogLicense::SetupWindow() {
    TDialog::SetupWindow();
    text_->SetText(contents_);
    text_->SetReadOnly(true);
    VCentreDialog(this).Centre();
}

std::string sLicenseFilePath() {
    std::string path;
    return VSingletonServerT<VDirectoryServer>()->MakeSystemFilePath("LICENSE.TXT", path);
}

int iExecuteLicenseDialog(TWindow* parent, const std::string& path) {
    std::optional<std::string> text = os::ReadWholeFile(path);
    if (!text) {
        MessageBox(parent, kTextLicenseMissing, kTextLicenseCaption, MB_OK);
        return IDCANCEL;
    }
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_LICENSE))
        AddLicenseDialog(module);
    return TDialogLicense(parent, std::move(*text)).Execute();
}

void vAddAboutDialogResources(TModule& module) {
    module.AddDialog(IDD_ABOUT, TDialogRes{"About", 220, 110, false, {
        {TControlKind::Static, IDC_ABOUT_TITLE, "Orbelle", 10, 10, 200, 14},
        {TControlKind::Static, -1, "GNSS survey preparation", 10, 28, 200, 10},
        {TControlKind::Static, IDC_ABOUT_VERSION, "Version", 10, 44, 200, 10},
        {TControlKind::Static, IDC_ABOUT_BUILD, "Build %s", 10, 56, 200, 10},
        {TControlKind::Static, IDC_ABOUT_BLANK, "", 10, 68, 200, 10},
        {TControlKind::DefButton, IDOK, "OK", 50, 88, 50, 14},
        {TControlKind::Button, IDC_ABOUT_LICENSE, "&License...", 120, 88, 50, 14},
    }});
    AddLicenseDialog(module);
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
