#pragma once
// The About box: the program's name, its version from the build (with the
// private build when there is one) and its build number.

#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "win/winext/verinfo/verinfo.h"

inline constexpr int IDD_ABOUT = 22000;
inline constexpr int IDC_ABOUT_VERSION = 101, IDC_ABOUT_BUILD = 104, IDC_ABOUT_BLANK = 110, IDC_ABOUT_TITLE = 112;

class TDialogAbout : public owl::TDialog {
public:
    // resId 0 means the About template; version: the module's version record
    // (the program's when null; a module without one keeps the template's texts).
    TDialogAbout(owl::TWindow* parent, int resId, const std::string& title,
                 std::unique_ptr<TProjectRCVersion> version = nullptr, owl::TModule* module = nullptr);

    void SetupWindow() override;

private:
    std::string title_;
    std::unique_ptr<TProjectRCVersion> version_;
};

// The version line: "Version 4.21 - B2" with a private build, else "Version 4.21 ".
std::string sAboutVersionText(const std::string& label, const std::string& product, const std::string& privateBuild);

void vAddAboutDialogResources(owl::TModule& module);
// Runs the About box modally over parent with the program's name (string 220).
int iExecuteAboutBox(owl::TWindow* parent);
// Makes the application's caption read the version from the build.
void vInstallProgramVersionReader();
