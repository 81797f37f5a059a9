#pragma once
// The About box: the program's name, its version from the build (with the
// private build when there is one) and its build number.

#include <array>
#include <memory>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "win/winext/verinfo/verinfo.h"

inline constexpr int IDD_ABOUT = 22000, IDD_LICENSE = 22002;
inline constexpr int IDC_ABOUT_VERSION = 101, IDC_ABOUT_BUILD = 104, IDC_ABOUT_BLANK = 110, IDC_ABOUT_TITLE = 112,
                     IDC_ABOUT_LICENSE = 115;
inline constexpr int IDC_LICENSE_TEXT = 102;

class TDialogAbout : public owl::TDialog {
public:
    // resId 0 means the About template; version: the module's version record
    // (the program's when null; a module without one keeps the template's texts).
    TDialogAbout(owl::TWindow* parent, int resId, const std::string& title,
                 std::unique_ptr<TProjectRCVersion> version = nullptr, owl::TModule* module = nullptr);

    void SetupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;

    // The logos shown (null until set-up has loaded them), and where.
    const owl::TDib* GetLogo(int index) const { return logos_[static_cast<size_t>(index)].get(); }
    static owl::TPoint LogoPlace(int index) { return index == 0 ? owl::TPoint(21, 30) : owl::TPoint(195, 17); }
    // Where a box of rectangle own goes: centred over within, lowered by two
    // caption heights, then moved back inside within where it sticks out.
    static owl::TPoint Place(const owl::TRect& own, const owl::TRect& within, int captionHeight);

protected:
    bool PaintsItself() const override { return true; }

private:
    // Over the main window, or the screen without one.
    void PlaceOverMainWindow();

    std::string title_;
    std::unique_ptr<TProjectRCVersion> version_;
    std::array<std::unique_ptr<owl::TDib>, 2> logos_;
};

// The licence agreement: the whole file in a read-only text box.
class TDialogLicense : public owl::TDialog {
public:
    TDialogLicense(owl::TWindow* parent, std::string text, owl::TModule* module = nullptr);
    void SetupWindow() override;
    owl::TEdit* Text() const { return text_; }

private:
    std::string contents_;
    owl::TEdit* text_;
};

// Where the licence agreement is looked for: "LICENSE.TXT" in the program's
// system folder.
std::string sLicenseFilePath();
// Shows the file in the licence dialog; a file that cannot be read is said
// ("The license file can not be found") and gives IDCANCEL.
int iExecuteLicenseDialog(owl::TWindow* parent, const std::string& path);

// The version line: "Version 4.21 - B2" with a private build, else "Version 4.21 ".
std::string sAboutVersionText(const std::string& label, const std::string& product, const std::string& privateBuild);

void vAddAboutDialogResources(owl::TModule& module);
// Runs the About box modally over parent with the program's name (string 220).
int iExecuteAboutBox(owl::TWindow* parent);
// Makes the application's caption read the version from the build.
void vInstallProgramVersionReader();
