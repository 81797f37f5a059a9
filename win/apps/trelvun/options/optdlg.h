#pragma once
// The Options dialog of the main program: four tabs (General, Time, Toolbar,
// PlanView) over the program's settings file. OK saves the pages that were
// shown (and, for the toolbar, changed), each announcing its section.

#include <string>

#include "win/options/tabsbase.h"

class VOptionsGeneralSkyvaneDPage;
class VOptionsTimeDPage;
class VOptionsToolBarCustomizerDPage;
class NOptionsPlanViewSkyvaneDPage;

inline constexpr int IDD_OPTIONS = 500;
inline constexpr int IDC_OPTIONS_TABS = 101;
inline constexpr int kOptionsHelpContext = 216;

class VOptionsSkyvaneDlg : public VOptionsSftTabsDlg {
public:
    enum : int { kGeneralTab = 0, kTimeTab, kToolbarTab, kPlanViewTab };

    // timeZoneFile: the time-zone file (the system folder's TIMEZONE.DAT when empty).
    VOptionsSkyvaneDlg(owl::TWindow* parent, const std::string& iniFileName, int initialTab,
                       const std::string& timeZoneFile = {}, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmHelp();

    VOptionsGeneralSkyvaneDPage* GeneralPage() const { return general_; }
    VOptionsTimeDPage* TimePage() const { return time_; }
    VOptionsToolBarCustomizerDPage* ToolbarPage() const { return toolbar_; }
    NOptionsPlanViewSkyvaneDPage* PlanViewPage() const { return planView_; }

private:
    int initialTab_;
    std::string timeZoneFile_;
    VOptionsGeneralSkyvaneDPage* general_ = nullptr;
    VOptionsTimeDPage* time_ = nullptr;
    VOptionsToolBarCustomizerDPage* toolbar_ = nullptr;
    NOptionsPlanViewSkyvaneDPage* planView_ = nullptr;
};

// The templates of the dialog and its four pages.
void vAddOptionsDialogResources(owl::TModule& module);

// Runs the dialog modally over parent; IDOK or IDCANCEL.
int iExecuteOptionsDialog(owl::TWindow* parent, const std::string& iniFileName, int initialTab = 0);
