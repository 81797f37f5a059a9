/*
 * Builds the Options dialog from its templates and runs it. iExecuteOptionsDialog registers the
 * templates when they are not there yet and executes the dialog; SetupWindow then creates the four
 * pages, hangs each on a tab and opens the requested one. The pages get the same settings file
 * name, and the base class does the remaining work of the tabbed dialog.
 */
#include "win/apps/trelvun/options/optdlg.h"

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/help.h"
#include "win/apps/trelvun/options/optdlgtexts.h"
#include "win/apps/trelvun/options/pageplan.h"
#include "win/options/optres.h"
#include "win/options/pagegen.h"
#include "win/options/pagetbar.h"
#include "win/options/pagetime.h"
#include "win/options/tbcmds.h"
#include "win/owlext/centrdlg/centrdlg.h"

using namespace owl;

VOptionsSkyvaneDlg::VOptionsSkyvaneDlg(TWindow* parent, const std::string& iniFileName, int initialTab,
                                       const std::string& timeZoneFile, TModule* module)
    : VOptionsSftTabsDlg(parent, IDD_OPTIONS, iniFileName, IDC_OPTIONS_TABS, module), initialTab_(initialTab),
      timeZoneFile_(timeZoneFile) {
    // An empty name is replaced before SetupWindow hands it to the Time page.
    if (timeZoneFile_.empty())
        VSingletonServerT<VDirectoryServer>()->MakeSystemFilePath("TIMEZONE.DAT", timeZoneFile_);
}

bool VOptionsSkyvaneDlg::Find(TEventInfo& info) {
    // The table is built once and shared by all instances. Events it does not match, such as those
    // of the other buttons, go on to the base class.
    static const TResponseTable table{OnCommand(IDHELP, &VOptionsSkyvaneDlg::CmHelp)};
    return table.Find(*this, info) || VOptionsSftTabsDlg::Find(info);
}

void VOptionsSkyvaneDlg::SetupWindow() {
    VOptionsSftTabsDlg::SetupWindow();
    VCentreDialog(this).Centre();
    TSftTabs* tabs = GetTabControl();
    const std::string& ini = GetIniFileName();
    TModule* module = GetModule();
    // Tabs are found by position, so they must be added in the order of the enum kGeneralTab to
    // kPlanViewTab: an initialTab of 2 has to open the Toolbar page.
    tabs->SetTabPage(tabs->AddTab(sOptionsDialogText(kTextTabGeneral)),
                     general_ = new VOptionsGeneralSkyvaneDPage(this, ini, module));
    tabs->SetTabPage(tabs->AddTab(sOptionsDialogText(kTextTabTime)),
                     time_ = new VOptionsTimeDPage(this, ini, timeZoneFile_, module));
    tabs->SetTabPage(tabs->AddTab(sOptionsDialogText(kTextTabToolbar)),
                     toolbar_ = new VOptionsToolBarCustomizerDPage(this, ini, kToolbarCommandsId, module));
    tabs->SetTabPage(tabs->AddTab(sOptionsDialogText(kTextTabPlanView)),
                     planView_ = new NOptionsPlanViewSkyvaneDPage(this, ini, module));
    // Comes last, since the tab to be opened must already have its page.
    ActivateTabs(initialTab_, tabs);
}

void VOptionsSkyvaneDlg::CmHelp() {
    // In WinHelp's file syntax the part after ">" names the help window to use, here "second".
    const std::string file = std::string(VSingletonServerT<VDirectoryServer>()->GetProgramDirectory()) +
                             "trelvun.hlp>second";
    WinHelp(this, file, HELP_CONTEXT, kOptionsHelpContext);
}

void vAddOptionsDialogResources(TModule& module) {
    // Taller than the pages need on Windows: the tab headers of the layer's font take more room.
    module.AddDialog(IDD_OPTIONS, TDialogRes{"Options", 254, 180, false, {
        {TControlKind::DefButton, IDOK, "OK", 32, 162, 50, 14},
        {TControlKind::Button, IDCANCEL, "Cancel", 102, 162, 50, 14},
        {TControlKind::Button, IDHELP, "Help", 172, 162, 50, 14},
        {TControlKind::Frame, IDC_OPTIONS_TABS, "", 4, 4, 246, 154},
    }});
    vAddOptionsPageResources(module);
    vAddPlanViewPageResources(module);
}

int iExecuteOptionsDialog(TWindow* parent, const std::string& iniFileName, int initialTab) {
    TModule& module = ProgramModule();
    // The templates stay with the module, so only the first call adds them.
    if (!module.FindDialog(IDD_OPTIONS))
        vAddOptionsDialogResources(module);
    return VOptionsSkyvaneDlg(parent, iniFileName, initialTab).Execute();
}
