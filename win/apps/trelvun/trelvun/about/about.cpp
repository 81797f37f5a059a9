/*
 * Shows the About box and, from its button, the licence text. Both boxes are built from templates
 * added to the module at run time, so a template has to be there before its dialog is made; the
 * two execute functions see to that. Set-up then fills the About box from its version record,
 * changes fonts and loads the logos, which painting draws later. The licence file is read before
 * its dialog exists, so a failed read ends in a message alone.
 */
#include "win/apps/trelvun/trelvun/about/about.h"

#include <cstdlib>
#include <optional>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/os/atomicfile.h"
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/window.h>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/messagebox.h"
#include "win/owlext/applicat/applicat.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/apps/trelvun/trelvun/pictures/pictures.h"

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

// An empty string resource falls back to a fixed name; a longer one is cut to 31 characters.
std::string ProgramName() {
    const std::string name = sModuleText({}, kTextProgramName);
    return name.empty() ? "Orbelle" : name.substr(0, 31);
}

}  // namespace

std::string sAboutVersionText(const std::string& label, const std::string& product, const std::string& privateBuild) {
    return privateBuild.empty() ? label + " " + product + " " : label + " " + product + " - " + privateBuild;
}

// The title is cut to 63 characters. An empty title is kept as it is and makes set-up leave the
// template's title alone.
TDialogAbout::TDialogAbout(TWindow* parent, int resId, const std::string& title,
                           std::unique_ptr<TProjectRCVersion> version, TModule* module)
    : TDialog(parent, resId ? resId : IDD_ABOUT, module), title_(title.substr(0, 63)),
      version_(version ? std::move(version) : ProgramVersion()) {}

void TDialogAbout::SetupWindow() {
    TDialog::SetupWindow();
    if (!title_.empty())
        SetDlgItemText(IDC_ABOUT_TITLE, title_);
    PlaceOverMainWindow();

    std::string product, privateBuild, build;
    // The product name only has to exist: its text is overwritten at once by the version, which is
    // what the line shows. A missing private build is no failure, as the string then stays empty.
    if (version_->GetProductName(product) && version_->GetProductVersion(product)) {
        version_->GetPrivateBuild(privateBuild);
        // The control's own text serves as the label, so this may run only once per box; a second
        // run would append the version again.
        SetDlgItemText(IDC_ABOUT_VERSION, sAboutVersionText(GetDlgItemText(IDC_ABOUT_VERSION), product, privateBuild));
    }
    // A module without version data keeps the template as it is.
    TFixedVersionInfo fixed;
    // Leaving here also skips the logos, which stay null, so Paint draws nothing.
    if (!version_->GetFixedFileInfo(fixed)) return;
    // B: the dialog's font at normal weight; C: bold and 9 points of height larger.
    const wxFont dialogFont = GetHandle()->GetFont();
    wxFont normal = dialogFont;
    normal.SetWeight(wxFONTWEIGHT_NORMAL);
    wxFont title = dialogFont;
    title.SetWeight(wxFONTWEIGHT_BOLD);
    // A font's pixel height can be negative, hence the absolute value: -13 and 13 both give 22.
    // Width 0 lets the font choose its matching width.
    title.SetPixelSize(wxSize(0, std::abs(dialogFont.GetPixelSize().GetHeight()) + 9));
    // Without a build number the label keeps its "%s" and its font.
    if (version_->GetBuildNumber(build)) {
        SetDlgItemText(IDC_ABOUT_BUILD, sFillText(GetDlgItemText(IDC_ABOUT_BUILD), {build}));
        GetDlgItem(IDC_ABOUT_BUILD)->SetFont(normal);
    }
    SetDlgItemText(IDC_ABOUT_BLANK, " ");
    if (HWND label = GetDlgItem(IDC_ABOUT_TITLE)) {
        label->SetFont(title);
        label->SetForegroundColour(wxColour(0, 0, 255));
    }
    TModule& module = GetModule() ? *GetModule() : ProgramModule();
    // The pictures must be in the module before LoadBitmap can find them there.
    vAddProgramPictures(module, {IDB_ABOUT_LOGO, IDB_ABOUT_LOGO_FLAT, IDB_ABOUT_MAKER});
    // Displays of 8 bits or fewer per pixel get the flat logo.
    logos_[0] = module.LoadBitmap(wxDisplayDepth() > 8 ? IDB_ABOUT_LOGO : IDB_ABOUT_LOGO_FLAT);
    logos_[1] = module.LoadBitmap(IDB_ABOUT_MAKER);
    // A paint that came before the loading left the logos out, so another one is asked for.
    Invalidate();
}

TPoint TDialogAbout::Place(const TRect& own, const TRect& within, int captionHeight) {
    const int w = own.Width(), h = own.Height();
    int x = within.left + (within.Width() - w) / 2;
    // With a 600 high rectangle at top 50, a box 100 high and a caption of 20, this is 50 + 250 +
    // 40 = 340.
    int y = within.top + (within.Height() - h) / 2 + 2 * captionHeight;
    if (x + w > within.right) x = within.right - w;
    if (y + h > within.bottom) y = within.bottom - h;
    // A box larger than the rectangle keeps its top left corner inside.
    if (x < within.left) x = within.left;
    if (y < within.top) y = within.top;
    return {x, y};
}

void TDialogAbout::PlaceOverMainWindow() {
    TApplication* app = GetApplication();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    const TRect within = main && main->IsWindow()
                             ? main->GetWindowRect()
                             : TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const TPoint at = Place(GetWindowRect(), within, GetSystemMetrics(SM_CYCAPTION));
    // The flags make the call ignore the null window and the zero size, so the box only moves.
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void TDialogAbout::Paint(TDC& dc, bool, const TRect&) {
    // The places are used as they are, with no conversion from dialog units, so the logos do not
    // follow the dialog font as the licence text box does.
    for (int i = 0; i < 2; ++i)
        if (const TDib* logo = GetLogo(i))
            dc.GetWxDC().DrawBitmap(TBitmap(*logo).GetWxBitmap(), LogoPlace(i).x, LogoPlace(i).y);
}

// The licence opens on top of this box, which stays open whatever the licence dialog returns.
// Other commands, OK included, go to the base class.
TResult TDialogAbout::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_ABOUT_LICENSE) {
        iExecuteLicenseDialog(this, sLicenseFilePath());
        return 0;
    }
    return TDialog::EvCommand(id, control, notifyCode);
}

// The text box ends at 7 + 160 = 167 dialog units, above the OK button at 174. It starts empty and
// gets its contents in set-up.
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
    // This tests whether the read worked, not whether there is text: an empty file still opens the
    // dialog.
    if (!text) {
        MessageBox(parent, kTextLicenseMissing, kTextLicenseCaption, MB_OK);
        return IDCANCEL;
    }
    TModule& module = ProgramModule();
    // The licence can be asked for without the About box having run, so its template is added here
    // when needed.
    if (!module.FindDialog(IDD_LICENSE))
        AddLicenseDialog(module);
    return TDialogLicense(parent, std::move(*text)).Execute();
}

// "Version" and "Build %s" are more than placeholders: set-up reads them back as the label and the
// pattern to fill, so a change here changes the finished lines.
void vAddAboutDialogResources(TModule& module) {
    // The texts stand right of the logo and below the maker's plate, which the box paints.
    module.AddDialog(IDD_ABOUT, TDialogRes{"About", 240, 124, false, {
        {TControlKind::Static, IDC_ABOUT_TITLE, "Orbelle", 64, 30, 170, 16},
        {TControlKind::Static, -1, "GNSS survey preparation", 64, 50, 170, 10},
        {TControlKind::Static, IDC_ABOUT_VERSION, "Version", 64, 62, 170, 10},
        {TControlKind::Static, IDC_ABOUT_BUILD, "Build %s", 64, 74, 170, 10},
        {TControlKind::Static, IDC_ABOUT_BLANK, "", 64, 86, 170, 10},
        {TControlKind::DefButton, IDOK, "OK", 60, 102, 50, 14},
        {TControlKind::Button, IDC_ABOUT_LICENSE, "&License...", 130, 102, 50, 14},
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
    // The version is read anew on each call. Only a missing product version counts as failure; a
    // missing private build still gives true.
    VApplication::SetVersionReader([](std::string& product, std::string& privateBuild) {
        const auto version = ProgramVersion();
        if (!version->GetProductVersion(product))
            return false;
        version->GetPrivateBuild(privateBuild);
        return true;
    });
}
