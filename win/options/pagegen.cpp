/*
 * Shows the general program options in a dialog page and writes them back. SetupWindow loads a
 * VGeneralOptions and spreads it over the controls; Current gathers the controls into a new one,
 * which CanClose checks and Save stores. The page keeps no copy of the options, so the controls
 * are the only record of what the user has changed. The two browse commands fill a folder field
 * and also pass the folder to the shared directory server.
 */
#include "win/options/pagegen.h"

#include <memory>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/os/winuser.h"
#include "platform/ui/controls.h"
#include "win/options/optres.h"
#include "win/options/startflags.h"
#include "win/owlext/config/cfgmng.h"
#include "win/owlext/filedlg/filedlg.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

constexpr const char* kBrowseTitle = "Please choose folder:";

// Shows a refused value over the page and puts the focus on its control.
bool Refuse(TWindow& page, TWindow& control, const std::string& message) {
    // An empty message means the value was accepted; returning true lets the chain in CanClose go
    // on to the next field.
    if (message.empty())
        return true;
    iMessageBox(page.GetHandle(), message.c_str(), page.GetModule()->GetName().c_str(), os::MB_OK | os::MB_ICONEXCLAMATION,
                nullptr);
    control.SetFocus();
    return false;
}

}  // namespace

// The control objects get this page as their parent, which in OWL deletes its children, so the
// page has no delete of its own for them.
VOptionsGeneralSkyvaneDPage::VOptionsGeneralSkyvaneDPage(TWindow* parent, const std::string& iniFileName,
                                                         TModule* module)
    : VOptionsSftTabsDPage(parent, IDD_OPTIONS_GENERAL, iniFileName, module),
      toolbar_(new TCheckBox(this, IDC_GEN_TOOLBAR)), statusBar_(new TCheckBox(this, IDC_GEN_STATUSBAR)),
      welcome_(new TCheckBox(this, IDC_GEN_WELCOME)), checkAlmanac_(new TCheckBox(this, IDC_GEN_CHECKALMANAC)),
      dopAxis_(new TComboBox(this, IDC_GEN_DOPAXIS)), colours_(new TComboBox(this, IDC_GEN_COLOURS)),
      almanacDir_(new TEdit(this, IDC_GEN_ALMANACDIR, 261)), projectDir_(new TEdit(this, IDC_GEN_PROJECTDIR, 261)) {}

bool VOptionsGeneralSkyvaneDPage::Find(TEventInfo& info) {
    // Built once, on the first call, and shared by all instances; the handler runs on the page
    // passed to Find. Commands not listed here go on to the base class.
    static const TResponseTable table{
        OnCommand(IDC_GEN_BROWSEALMANAC, &VOptionsGeneralSkyvaneDPage::CmBrowseAlmanacFolder),
        OnCommand(IDC_GEN_BROWSEPROJECT, &VOptionsGeneralSkyvaneDPage::CmBrowseProjectFolder),
    };
    return table.Find(*this, info) || VOptionsSftTabsDPage::Find(info);
}

void VOptionsGeneralSkyvaneDPage::SetupWindow() {
    // The base class goes first, as the lines below need the controls to exist.
    VOptionsSftTabsDPage::SetupWindow();
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "GENERAL", GetIniFileName().c_str()));
    VSingletonServerT<VDirectoryServer> dirs;
    const VGeneralOptions o =
        VGeneralOptions::Load(*config, VStartupFlags(), dirs->GetTransferDirectory(), dirs->GetProjectsDirectory());

    toolbar_->SetCheck(o.showToolbar);
    statusBar_->SetCheck(o.showStatusBar);
    welcome_->SetCheck(o.showWelcome);
    checkAlmanac_->SetCheck(o.checkAlmanac);
    for (const std::string& item : DopAxisItems())
        dopAxis_->AddString(item);
    // Set as text and not by index, so a saved value that is not among the offered items still
    // shows.
    dopAxis_->SetText(o.dopAxis);
    for (const std::string& item : ColourCountItems())
        colours_->AddString(item);
    colours_->SetSelIndex(colours_->FindExactString(o.colours));
    almanacDir_->SetText(o.almanacFolder);
    projectDir_->SetText(o.projectFolder);
    // Marks the page as modified from the start; the Toolbar page does so only after a move that
    // changed its lists.
    SetModified(true);
}

VGeneralOptions VOptionsGeneralSkyvaneDPage::Current() const {
    VGeneralOptions o;
    // GetCheck returns a state, not a bool: whatever is not BF_CHECKED counts as off.
    o.showToolbar = toolbar_->GetCheck() == TCheckBox::BF_CHECKED;
    o.showStatusBar = statusBar_->GetCheck() == TCheckBox::BF_CHECKED;
    o.showWelcome = welcome_->GetCheck() == TCheckBox::BF_CHECKED;
    o.checkAlmanac = checkAlmanac_->GetCheck() == TCheckBox::BF_CHECKED;
    o.almanacFolder = almanacDir_->GetText();
    o.projectFolder = projectDir_->GetText();
    o.dopAxis = dopAxis_->GetText();
    // With no line selected the index is negative and must not reach GetString, so the control's
    // own text is taken.
    o.colours = colours_->GetSelIndex() >= 0 ? colours_->GetString(colours_->GetSelIndex()) : colours_->GetText();
    return o;
}

bool VOptionsGeneralSkyvaneDPage::CanClose() {
    if (!VOptionsSftTabsDPage::CanClose())
        return false;
    // Without a window there are no entries to check, so the page does not hold up the closing.
    if (!IsWindow())
        return true;
    const VGeneralOptions o = Current();
    // The && chain stops at the first refused value, so the user sees one message at a time and
    // the focus stays on that field.
    return Refuse(*this, *almanacDir_, sFolderError(o.almanacFolder)) &&
           Refuse(*this, *projectDir_, sFolderError(o.projectFolder)) &&
           Refuse(*this, *dopAxis_, sDopAxisError(o.dopAxis));
}

bool VOptionsGeneralSkyvaneDPage::Save() {
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "GENERAL", GetIniFileName().c_str()));
    const VGeneralOptions o = Current();
    const bool written = o.Save(*config);
    NotifyOptionsChanged("GENERAL", 0);
    // The start-up flags live in the registry and not in the GENERAL section, hence the separate
    // store.
    VStartupFlags flags;
    o.SaveFlags(flags);
    return written;
}

// Starts from the folder now in the field. On cancel it returns false and leaves both the field
// and picked as they were.
bool VOptionsGeneralSkyvaneDPage::Browse(TEdit* edit, std::string& picked) {
    VBrowseFolder browser(this, kBrowseTitle);
    browser.FolderPath() = edit->GetText();
    if (!browser.Browse())
        return false;
    picked = browser.FolderPath();
    edit->SetText(picked);
    return true;
}

void VOptionsGeneralSkyvaneDPage::CmBrowseAlmanacFolder() {
    std::string folder;
    // A picked folder reaches the directory server at once, without waiting for Save; a cancelled
    // dialog changes nothing there.
    if (Browse(almanacDir_, folder))
        VSingletonServerT<VDirectoryServer>()->SetTransferDirectory(folder.c_str());
}

void VOptionsGeneralSkyvaneDPage::CmBrowseProjectFolder() {
    std::string folder;
    if (Browse(projectDir_, folder))
        VSingletonServerT<VDirectoryServer>()->SetProjectsDirectory(folder.c_str());
}
