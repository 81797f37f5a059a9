/*
 * Runs the program's main window: it builds the menu, status bar and tool bar, and owns at most
 * one open project in project_. Opening or making a project first goes through CloseProject, which
 * saves or discards changes and can refuse, which cancels the whole step. Afterwards ShowProject
 * brings the title, panes, project view, plan view and menu in line with project_, so it must run
 * after each change of that pointer. The path of the last project is kept in the registry for the
 * welcome that the first New Project command shows.
 */
#include "win/apps/trelvun/trelvun/skyframe.h"

#include <wx/icon.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "indep/orlatec/apphlpa.h"
#include "nerabell/core/communications.h"
#include "platform/com/bstr.h"
#include "indep/orlatec/singletn.h"
#include "platform/os/registry.h"
#include "platform/os/textcase.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/menures.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/onscreen.h"
#include "win/apps/trelvun/project/almage.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/apps/trelvun/project/settings.h"
#include "win/apps/trelvun/trelvun/skyclientproj.h"
#include "win/apps/trelvun/trelvun/skyprojview.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skytexts.h"
#include "win/owlext/dlgtype/dlgtype.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/owlext/gadgets/gadgcmd.h"
#include "win/options/startflags.h"
#include "win/owlext/mruapp/recent.h"
#include "win/apps/trelvun/trelvun/pictures/pictures.h"
#include "win/apps/trelvun/trelvun/plugins/plugins.h"
#include "win/options/hlpopdis.h"
#include "win/options/tbbuild.h"
#include "win/owlext/print/prtsrv.h"

using namespace owl;
namespace fs = std::filesystem;

namespace {

using THelper = VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator>;

// A function-local static, so a welcome registered during another file's static initialization
// still finds a constructed object.
VSkyvaneDecoratedFrame::TWelcome& Welcome() {
    static VSkyvaneDecoratedFrame::TWelcome welcome;
    return welcome;
}

const TMenuItemRes kSeparator{};

// The window of a view of doc or of its children that is window; null when none is.
TWindow* pOpenViewWindow(TDocument& doc, const TWindow* window) {
    // Only addresses are compared, so window may be of any kind and is not touched. The document's
    // own views are tried first, then its children depth first. A null window gives null whether
    // or not some view has no window.
    for (TView* view : doc.GetViews())
        if (view->GetWindow() == window) return view->GetWindow();
    for (TDocument* child : doc.GetChildDocs())
        if (TWindow* found = pOpenViewWindow(*child, window)) return found;
    return nullptr;
}

// The number and order of the top-level popups made here must agree with the group counts in
// RebuildMenu: six with a project, four without.
TMenuRes FrameMenu(bool project) {
    TMenuItemRes file{"&File", 0, {{"&New Project", CM_PROJECTNEW, {}}, {"&Open Project...", CM_PROJECTOPEN, {}}}};
    if (project) {
        file.Popup.push_back({"&Close Project", CM_PROJECTCLOSE, {}});
        file.Popup.push_back(kSeparator);
        file.Popup.push_back({"&Save Project", CM_PROJECTSAVE, {}});
        file.Popup.push_back({"Save Project &As...", CM_PROJECTSAVEAS, {}});
        file.Popup.push_back(kSeparator);
        // Print goes to the active table or plot; without one it is disabled.
        file.Popup.push_back({"&Print...", CM_FILEPRINT, {}});
        file.Popup.push_back({"Print Set&up...", CM_FILEPRINTERSETUP, {}});
    }
    file.Popup.push_back(kSeparator);
    file.Popup.push_back({"E&xit", CM_APPEXIT, {}});
    TMenuRes menu{{file}};
    if (project) {
        menu.Items.push_back({"&Project",
                              0,
                              {{"&Almanac...", CM_ALMANAC, {}},
                               {"&Points...", CM_POINTS, {}},
                               {"Point &Selection...", CM_POINTSELECTION, {}},
                               {"Pa&rameters...", CM_PARAMETERS, {}}}});
        // The plan view and the plots merge their own items into View,
        // with underlined letters of their own: these keep clear of them.
        menu.Items.push_back({"&View",
                              0,
                              {{"P&lan View", CM_PLANVIEW, {}},
                               kSeparator,
                               {"&Az./El. Table", CM_AZELTABLE, {}},
                               {"DOP&s Plot", CM_DOPPLOT, {}},
                               {"Polar S&ky Plot", CM_POLARPLOT, {}},
                               {"N&umber SVs Plot", CM_NUMSVPLOT, {}},
                               {"Visi&ble SVs Plot", CM_VISIBLESVPLOT, {}},
                               {"&Rectangular Sky Plot", CM_RECTPLOT, {}},
                               kSeparator,
                               // Every letter of these is taken by the views' items.
                               {"Toolbar", IDW_TOOLBAR, {}},
                               {"Status Bar", IDW_STATUSBAR, {}}}});
        menu.Items.push_back({"&Window", 0, {{"&Close Window", CM_CLOSEWINDOW, {}}}});
    } else {
        // Without a project no view merges items into this popup, so both entries can have
        // underlined letters here.
        menu.Items.push_back({"&View", 0, {{"&Toolbar", IDW_TOOLBAR, {}}, {"Status &Bar", IDW_STATUSBAR, {}}}});
    }
    menu.Items.push_back({"&Tools",
                          0,
                          {{"&Download/Upload...", CM_DOWNLOADUPLOAD, {}},
                           {"Convert Files to &RINEX...", CM_CONVERTTORINEX, {}},
                           {"HLQ Series &Bluetooth Download...", CM_SERIESDOWNLOAD, {}},
                           kSeparator,
                           {"&HalvorK Series Configuration...", CM_SERIESCONFIG0, {}},
                           {"Halvor&E Series Configuration...", CM_SERIESCONFIG1, {}},
                           {"Binary Receiver Configuration (Brand &0)...", CM_BINARYCONFIG0, {}},
                           {"Binary Receiver Configuration (Brand &1)...", CM_BINARYCONFIG1, {}},
                           {"Receiver &Schedules...", CM_SCHEDULES, {}},
                           {"Receiver Confi&gurations",
                            0,
                            {{"&Corvale...", CM_CONFIGURATIONS[0], {}},
                             {"Corvale &Q...", CM_CONFIGURATIONS[1], {}},
                             {"Halvor &J...", CM_CONFIGURATIONS[2], {}},
                             {"VavUzod ZEZ3-&AV...", CM_CONFIGURATIONS[3], {}},
                             {"VavUzod ZID4-A&R...", CM_CONFIGURATIONS[4], {}},
                             {"Tavarin &61Q...", CM_CONFIGURATIONS[5], {}},
                             {"Tavarin 6&2...", CM_CONFIGURATIONS[6], {}}}},
                           kSeparator,
                           {"&Control Points...", CM_CONTROLPOINTS, {}},
                           {"Coordinate S&ystem...", CM_COORDINATESYSTEM, {}},
                           {"&Options...", CM_OPTIONS, {}}}});
    menu.Items.push_back({"&Help",
                          0,
                          {{"&Contents", CM_HELPCONTENTS, {}},
                           {"&Search for Help On...", CM_HELPSEARCH, {}},
                           kSeparator,
                           {"&About Orbelle...", CM_ABOUT, {}}}});
    return menu;
}

}  // namespace

// Has an effect only while welcomePending_ holds, so it must be called before the first New
// Project command. With no welcome set, that command just leaves the frame without a project.
void VSkyvaneDecoratedFrame::SetWelcome(TWelcome welcome) { Welcome() = std::move(welcome); }

// Delegates because the base classes need the client as a constructor argument. The frame is not
// yet constructed when the client receives the reference, so the client's constructors may keep it
// but must not call through it.
VSkyvaneDecoratedFrame::VSkyvaneDecoratedFrame(TRecentFiles& recent, std::string firstArgument)
    : VSkyvaneDecoratedFrame(*new VSkyvaneMDIClientProject(*this), recent, std::move(firstArgument)) {}

// TFrameWindow is a virtual base in the window library, so the most derived class has to construct
// it itself.
VSkyvaneDecoratedFrame::VSkyvaneDecoratedFrame(VSkyvaneMDIClientProject& client, TRecentFiles& recent,
                                               std::string firstArgument)
    : TFrameWindow(nullptr, lpszProjectText(kTextCaption), &client, false, nullptr),
      TOrlatecDecMDIFrame(lpszProjectText(kTextCaption), 0, client, false),
      recent_(recent),
      firstArgument_(std::move(firstArgument)),
      client_(&client),
      host_(*this) {
    TFont font = TGadgetWindowFont(10);
    auto* status = new TOrlatecMsgBar(0, IDW_STATUSBAR, this, &font);
    // The panes start empty and are filled later by id through WM_GADGETTEXT. A new project pane
    // also needs its id in the list at the start of ShowProject, or its text would outlast the
    // project.
    status->Insert(*new TGadgetCommand(this, IDG_SPAN, TGadget::Recessed, TTextGadget::Left, 20, ""));
    status->Insert(*new TGadgetCommand(this, IDG_MASK, TGadget::Recessed, TTextGadget::Left, 5, ""));
    status->Insert(*new TGadgetCommand(this, IDG_SITE, TGadget::Recessed, TTextGadget::Left, 5, ""));
    status->Insert(*new TGadgetCommand(this, IDG_ALMANAC, TGadget::Recessed, TTextGadget::Left, 10, ""));
    Insert(*status, TDecoratedFrame::Bottom);
    // The tool bar is data: [TOOLBAR] MAIN over the commands table.
    vInstallToolbarBuilder();
    THelper helper;
    std::string ini;
    VOptionsHelper options(helper->GetIniFileName(ini), this);
    options.InsertToolbar();
    options.ShowBar(IDW_STATUSBAR, "STATUSBAR");
}

VSkyvaneDecoratedFrame::~VSkyvaneDecoratedFrame() {
    // The project's views go before the project.
    for (TMDIChild* child : client_->GetMDIChildren()) child->Destroy();
    // The project view was built on references to the project and the client, so it must go while
    // both still exist.
    projectView_.reset();
    // Nothing is asked here: CanClose has normally closed the project through CloseProject
    // already, and this covers a frame destroyed without that call.
    if (project_) project_->Close();
    project_.reset();
}

bool VSkyvaneDecoratedFrame::Find(TEventInfo& info) {
    // CM_PROJECTSAVE is listed both as a command and as a window message: the menu uses the first,
    // while a sender of the message gets a result back from EvSaveProject.
    static const TResponseTable table{
        OnCommand(CM_PROJECTNEW, &VSkyvaneDecoratedFrame::CmProjectNew),
        OnCommand(CM_PROJECTOPEN, &VSkyvaneDecoratedFrame::CmProjectOpen),
        OnCommand(CM_PROJECTCLOSE, &VSkyvaneDecoratedFrame::CmProjectClose),
        OnCommand(CM_PROJECTSAVE, &VSkyvaneDecoratedFrame::CmProjectSave),
        OnCommand(CM_PROJECTSAVEAS, &VSkyvaneDecoratedFrame::CmProjectSaveAs),
        OnCommand(CM_APPEXIT, &VSkyvaneDecoratedFrame::CmExit),
        OnCommand(CM_CONVERTTORINEX, &VSkyvaneDecoratedFrame::CmConvertToRinex),
        OnCommand(CM_SERIESDOWNLOAD, &VSkyvaneDecoratedFrame::CmSeriesDownload),
        OnCommand(CM_DOWNLOADUPLOAD, &VSkyvaneDecoratedFrame::CmDownloadUpload),
        OnCommandEnable(CM_PROJECTCLOSE, &VSkyvaneDecoratedFrame::CeProjectOpen),
        OnCommandEnable(CM_PROJECTSAVE, &VSkyvaneDecoratedFrame::CeProjectOpen),
        OnCommandEnable(CM_PROJECTSAVEAS, &VSkyvaneDecoratedFrame::CeProjectOpen),
        OnMessage(CM_PROJECTSAVE, &VSkyvaneDecoratedFrame::EvSaveProject),
        OnMessage(WM_OPENSTARTPROJECT, &VSkyvaneDecoratedFrame::EvOpenStartProject),
    };
    // The frame's own handlers win; the base class is searched only when none of them matches.
    return table.Find(*this, info) || TOrlatecDecMDIFrame::Find(info);
}

TResult VSkyvaneDecoratedFrame::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    // The base class runs first so that the bar has already been shown or hidden when its
    // visibility is read below.
    const TResult result = TOrlatecDecMDIFrame::EvCommand(id, control, notifyCode);
    // A zero notify code with no control marks a menu choice, so notifications from controls that
    // share the id do not reach the options.
    if ((id == IDW_STATUSBAR || id == IDW_TOOLBAR) && notifyCode == 0 && !control) {
        if (TWindow* bar = ChildWithId(static_cast<int>(id))) {
            THelper helper;
            std::string ini;
            const bool visible = bar->IsWindowVisible();
            VOptionsHelper(helper->GetIniFileName(ini), this).IsBarVisible(static_cast<int>(id), nullptr, nullptr, &visible);
        }
    }
    return result;
}

void VSkyvaneDecoratedFrame::CeProjectOpen(TCommandEnabler& ce) { ce.Enable(project_ != nullptr); }

void VSkyvaneDecoratedFrame::SetupWindow() {
    TOrlatecDecMDIFrame::SetupWindow();
    // One picture serves as the large and the small icon.
    if (auto* window = dynamic_cast<wxTopLevelWindow*>(GetHandle()))
        if (std::unique_ptr<TDib> picture = ProgramPicture(IDI_PROGRAM)) {
            wxIcon icon;
            icon.CopyFromBitmap(TBitmap(*picture).GetWxBitmap());
            window->SetIcon(icon);
        }
    // The menu is built only after the base set-up, when the frame has its window.
    RebuildMenu();
    // The error_code overload makes a missing or unreadable path count as no file instead of
    // throwing, and the start then takes the New Project route with its welcome. A valid path
    // skips that route, so the welcome stays pending until New Project is first chosen.
    std::error_code ec;
    // Both wait until the frame is on the screen: a window manager stacks their
    // dialogs over the frame only once it has mapped it.
    if (!firstArgument_.empty() && fs::is_regular_file(firstArgument_, ec))
        PostMessageWhenOnScreen(*this, WM_OPENSTARTPROJECT);
    else
        PostMessageWhenOnScreen(*this, WM_COMMAND, CM_PROJECTNEW, 0);
}

std::string VSkyvaneDecoratedFrame::GetProjectsFolder() const {
    // The folder of the project last opened or saved under a new name in this run wins; the stored
    // setting serves until there is one.
    if (!projectsFolder_.empty()) return projectsFolder_;
    THelper helper;
    return VSkyvaneSettings(*helper.operator->()).GetProjectDir();
}

void VSkyvaneDecoratedFrame::RebuildMenu() {
    // Entries whose files are gone leave the list.
    for (const std::string& path : recent_.GetFiles()) {
        std::error_code ec;
        if (!fs::exists(path, ec)) recent_.RemoveMenuChoice(path);
    }
    const bool project = project_ != nullptr;
    // The menu is made afresh each time, so AddToMenu adds the recent projects to a File menu that
    // holds none yet.
    TMenuRes menu = FrameMenu(project);
    recent_.AddToMenu(menu);
    // File; Project; View; Window; Tools and Help. A view's menu joins the
    // View and Window groups.
    const int g = project ? 1 : 0;
    // The counts must add up to the popups of FrameMenu: with a project 1+0+1+1+1+2 = 6, without
    // one 1+0+0+1+0+2 = 4. Adding or removing a popup there means changing the counts here, or the
    // views' menus merge in the wrong place.
    SetMenuDescr(TMenuDescr(menu, 1, 0, g, 1, g, 2));
}

void VSkyvaneDecoratedFrame::StoreLastProject() {
    // A new project that was never saved has no path and leaves the stored value alone, so the
    // project before it is still the one offered.
    if (!project_ || project_->GetDocPath().empty()) return;
    os::UserRegistry().SetValue(kRecentKey, "LastDoc", os::RegValue::Text(project_->GetDocPath()));
}

std::string VSkyvaneDecoratedFrame::ReadLastProject() const {
    auto value = os::UserRegistry().GetValue(kRecentKey, "LastDoc");
    // Gives an empty string when nothing is stored. The file may have gone since, so callers test
    // for it themselves.
    return value ? value->data : std::string();
}

void VSkyvaneDecoratedFrame::ShowProject() {
    // All panes are emptied first, so no text of the previous project survives where the new one
    // supplies none.
    for (int id : {IDG_SPAN, IDG_MASK, IDG_SITE, IDG_ALMANAC}) {
        TGadgetTextInfo info{static_cast<uint16_t>(id), ""};
        // The message carries a pointer to a local, so it must be handled at once and not posted.
        HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<TParam2>(&info));
    }
    if (project_) {
        // An existing view is kept, which is right only because CloseProject drops it together
        // with its project; a kept view would otherwise refer to a closed document.
        if (!projectView_)
            projectView_ = std::make_unique<VSkyvaneProjectView>(*project_, *client_, [this](const std::string& name) {
                TGadgetTextInfo info{static_cast<uint16_t>(IDG_SITE), name.c_str()};
                HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<TParam2>(&info));
            });
        host_.SetDocumentTitle(project_->IsWritable() ? project_->GetTitle()
                                                      : sProjectText(kTextReadOnly, project_->GetTitle()));
        // Comes after the panes were emptied; in the other order the almanac text would be wiped
        // again.
        project_->Parameters().ShowAlmanacPane(VSkyvaneParametersDocument::PaneMode::kFile);
        client_->HandleMessage(WM_REFRESHPROJECT);
    } else {
        host_.SetDocumentTitle("");
    }
    RebuildMenu();
}

bool VSkyvaneDecoratedFrame::CloseProject() {
    // Done before any question, so the path is recorded even when the close is then cancelled.
    StoreLastProject();
    if (!project_) return true;
    // No goes on and drops the changes, Cancel keeps the project open, and Yes saves first.
    if (project_->IsProjectDirty()) {
        int answer = MessageBox(this, kTextSaveChanges, lpszProjectText(kTextCaption), MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) {
            CmProjectSave();
            // CmProjectSave returns nothing, so the dirty state tells whether it worked. If the
            // user answers Yes and then cancels the Save As dialog, the project is still dirty and
            // stays open.
            if (project_->IsProjectDirty()) return false;
        }
    }
    // The child windows show the project, so they close while it still exists; a refusal by one of
    // them leaves the project open.
    if (!client_->CloseChildren()) return false;
    // A project closed is the first one offered again.
    if (!project_->GetDocPath().empty()) recent_.SaveMenuChoice(project_->GetDocPath());
    projectView_.reset();
    project_->Close();
    project_.reset();
    // With project_ now null this empties the panes and the title and brings back the short menu.
    ShowProject();
    return true;
}

bool VSkyvaneDecoratedFrame::NewProject() {
    // The old project goes first, so a failure further down leaves the frame with no project
    // rather than with the old one.
    if (!CloseProject()) return false;
    auto doc = std::make_unique<VSkyvaneProjectDocument>(host_, GetControlPointsPath());
    if (!doc->InitDocument()) {
        ShowProject();
        return false;
    }
    // Ownership passes to the frame only after InitDocument succeeded; a document that failed is
    // destroyed with the local pointer.
    project_ = std::move(doc);
    ShowProject();
    return true;
}

void VSkyvaneDecoratedFrame::CmProjectNew() {
    if (!welcomePending_) {
        NewProject();
        return;
    }
    // Cleared before the welcome runs, so a New Project command that arrives meanwhile goes
    // straight to NewProject.
    welcomePending_ = false;
    int choice = 0;
    if (Welcome()) {
        const std::string last = ReadLastProject();
        std::error_code ec;
        // The welcome gets the bare name, so a stored path ending in Site12.OVB is offered as
        // Site12. An empty name tells it that there is no last project to offer.
        choice = Welcome()(*this, !last.empty() && fs::is_regular_file(last, ec) ? fs::path(last).stem().string() : "");
    }
    switch (choice) {
    case 1: NewProject(); break;
    case 2: CmProjectOpen(); break;
    case 3: {
        const std::string last = ReadLastProject();
        std::error_code ec;
        // The path was read before CloseProject, which may store another one. Closing first also
        // matters when the last project is the one already open, since OpenProjectFile would
        // refuse it.
        if (CloseProject() && fs::is_regular_file(last, ec)) OpenProjectFile(last);
        break;
    }
    // Zero, which is also the value when no welcome is registered, and unknown choices end with no
    // project open.
    default: CloseProject(); break;
    }
}

void VSkyvaneDecoratedFrame::CmProjectOpen() {
    TOpenSaveDialog::TData data;
    // OFN_NOCHANGEDIR keeps the working directory, so relative paths held by the program keep
    // their meaning.
    data.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    data.Filter = std::string(kTextProjectFilter) + kTextAllFilesFilter;
    data.DefExt = "OVB";
    data.InitialDir = GetProjectsFolder();
    TFileOpenDialog dialog(this, data, 0, "Open Project");
    if (dialog.Execute() != IDOK || data.FileName.empty()) return;
    OpenProjectFile(data.FileName);
}

bool VSkyvaneDecoratedFrame::OpenProjectFile(const std::string& path) {
    if (path.empty()) return false;
    if (project_ && os::EqualsNoCase(project_->GetDocPath(), path)) {
        MessageBox(this, kTextAlreadyOpen, lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
        return false;
    }
    // A project that cannot be opened (its message shown) leaves the one before open.
    const std::string previous = project_ ? project_->GetDocPath() : std::string();
    // The previous path had to be copied before this call, which destroys the document that holds
    // it.
    if (!CloseProject()) return false;
    project_ = LoadProject(path);
    if (!project_) {
        std::error_code ec;
        // The previous project is loaded again from its file, so it returns as last saved; one
        // without a file does not return. If this load fails too, project_ stays null and
        // ShowProject shows the empty frame.
        if (!previous.empty() && fs::is_regular_file(previous, ec)) project_ = LoadProject(previous);
        ShowProject();
        return false;
    }
    // The opened project leaves the recent list, and CloseProject puts it back on closing.
    recent_.RemoveMenuChoice(path);
    projectsFolder_ = fs::path(path).parent_path().string();
    StoreLastProject();
    ShowProject();
    // Comes last, so the warning appears over the project it is about. The 290 selects the wording
    // for a project's almanac.
    if (const VAlmanac* almanac = project_->Parameters().GetAlmanac()) CheckAlmanacAge(*almanac, 290);
    return true;
}

std::unique_ptr<VSkyvaneProjectDocument> VSkyvaneDecoratedFrame::LoadProject(const std::string& path) {
    auto doc = std::make_unique<VSkyvaneProjectDocument>(host_, GetControlPointsPath());
    // The path set before InitDocument is what sets this apart from NewProject. The document is
    // only returned, and the caller decides whether it becomes project_.
    doc->SetDocPath(path);
    if (!doc->InitDocument()) return nullptr;
    return doc;
}

void VSkyvaneDecoratedFrame::CmProjectClose() {
    CloseProject();
    // CloseProject rebuilds the menu only when it really closes a project; this call covers a
    // refusal as well.
    RebuildMenu();
}

void VSkyvaneDecoratedFrame::CmProjectSave() {
    if (!project_) return;
    const std::string path = project_->GetDocPath();
    std::error_code ec;
    // Saving in place needs a path, a file still there and a project not opened read-only.
    // Whatever fails one of these tests goes to Save As without a message.
    if (!path.empty() && fs::exists(path, ec) && project_->IsWritable()) {
        // IsWritable speaks for the document, while this asks about the file's permissions now. If
        // they do not allow it, the user is told and then offered Save As.
        if (::access(path.c_str(), R_OK | W_OK) == 0) {
            project_->Commit(true);
            return;
        }
        MessageBox(this, kTextCannotSaveUnderName, lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
    }
    SaveAs();
}

void VSkyvaneDecoratedFrame::CmProjectSaveAs() {
    SaveAs();
    RebuildMenu();
}

bool VSkyvaneDecoratedFrame::SaveAs() {
    if (!project_) return false;
    TOpenSaveDialog::TData data;
    data.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    data.Filter = kTextProjectFilter;
    data.DefExt = "OVB";
    data.InitialDir = GetProjectsFolder();
    TFileSaveDialog dialog(this, data, 0, "Save Project As");
    if (dialog.Execute() != IDOK || data.FileName.empty()) return false;
    fs::path chosen = data.FileName;
    // A name without an extension gets one, so Site12 becomes Site12.OVB, while Site.v2 counts .v2
    // as its extension and stays as typed.
    if (chosen.extension().empty()) chosen += ".OVB";
    return SaveProjectAs(chosen.string());
}

bool VSkyvaneDecoratedFrame::SaveProjectAs(const std::string& path) {
    if (!project_) return false;
    // Kept so that a failed Commit can give the project its old path back.
    const std::string previous = project_->GetDocPath();
    // The project's own folder beside its file, as the program always made it.
    std::error_code ec;
    // Made absolute because a bare file name has an empty parent path, which could not be tested.
    const fs::path folder = fs::absolute(path, ec).parent_path();
    // Creating entries in a folder needs both write and search permission. AT_EACCESS asks for the
    // effective user, whose rights the later writes use.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        MessageBox(this, sFillText(kTextCannotWriteFolder, {folder.string(), std::strerror(errno)}).c_str(),
                   lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
        return false;
    }
    // For /data/Site12.OVB this is /data/Site12. An existing folder is reused, and one made here
    // remains even if the Commit below fails.
    fs::path own = fs::path(path).replace_extension();
    if (!fs::exists(own, ec) && !fs::create_directory(own, ec)) {
        MessageBox(this, sFillText(kTextCannotWriteFolder, {own.string(), ec.message()}).c_str(),
                   lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Commit takes no path, so the new one has to be in the document before the call.
    project_->SetDocPath(path);
    if (!project_->Commit(true)) {
        project_->SetDocPath(previous);
        return false;
    }
    // Recorded only after a successful save, so a failed one changes neither the next dialog's
    // folder nor the stored last project.
    projectsFolder_ = fs::path(path).parent_path().string();
    StoreLastProject();
    RebuildMenu();
    return true;
}

TResult VSkyvaneDecoratedFrame::EvSaveProject(TParam1, TParam2) {
    CmProjectSave();
    // The 1 says that the message was handled, not that the project was saved.
    return 1;
}

// The result is 1 when the project was opened and 0 when not; after a failure the frame stays
// without a project and no welcome follows.
TResult VSkyvaneDecoratedFrame::EvOpenStartProject(TParam1, TParam2) { return OpenProjectFile(firstArgument_); }

// CloseWindow asks CanClose first, so unsaved changes are still asked about.
void VSkyvaneDecoratedFrame::CmExit() { CloseWindow(); }

std::string VSkyvaneDecoratedFrame::GetTransferFolder() const {
    THelper helper;
    VDirectoryServer* folders = helper->GetDirectoryServer();
    // Downloads go to the transfer folder only while a project is open, otherwise to the general
    // data folder.
    return project_ ? folders->GetTransferDirectory() : folders->GetDataDirectory();
}

std::string VSkyvaneDecoratedFrame::GetControlPointsPath() {
    THelper helper;
    std::string path;
    return helper->GetDirectoryServer()->MakeProgramFilePath("GLOBAL.DBF", path);
}

void VSkyvaneDecoratedFrame::CmConvertToRinex() {
    THelper helper;
    VPluginCalls().ConvertToRinex(GetHandle(), helper->GetDirectoryServer()->GetXmlDirectory());
}

void VSkyvaneDecoratedFrame::CmDownloadUpload() {
    QVLCommunications* communications = nullptr;
    // A failed creation ends the command silently, with nothing to release.
    if (FAILED(QVLCommunications::Create(&communications)) || !communications)
        return;
    BSTR folder = com::AllocBstrUtf8(GetTransferFolder());
    communications->SetLocalPath(folder);
    // The string belongs to this method. By the COM rule for input strings the callee copies what
    // it keeps, so it can be freed right after the call.
    SysFreeString(folder);
    communications->Run(GetHandle(), nullptr);
    // Gives back the one reference that Create handed out, once Run has returned.
    communications->Release();
}

void VSkyvaneDecoratedFrame::CmSeriesDownload() { VPluginCalls().DownloadBluetooth(GetTransferFolder()); }

// The order matters: the base class is asked only after the project has been closed, so a Cancel
// in the save question keeps the window open without asking further.
bool VSkyvaneDecoratedFrame::CanClose() { return CloseProject() && TOrlatecDecMDIFrame::CanClose(); }

// The open documents are the project's tree: the view whose window takes the
// commands has its own idle call.
bool VSkyvaneDecoratedFrame::IdleAction(long idleCount) {
    bool more = TOrlatecDecMDIFrame::IdleAction(idleCount);
    TWindow* target = GetCommandTarget();
    // Only a command target that is the window of one of the project's views gets the extra call.
    // Its call stands before the || so that it runs even when the base class already wants more
    // idle time.
    if (TWindow* window = project_ && target ? pOpenViewWindow(*project_, target) : nullptr)
        more = window->IdleAction(idleCount) || more;
    return more;
}

void VSkyvaneDecoratedFrame::CheckAlmanacAge(const VAlmanac& almanac, unsigned textId) {
    // The almanac's age that matters is at the computation span, not today.
    GPSTEMPS at;
    // The current time serves only when no project is open to supply a span.
    at.SetCurrentTime();
    if (project_) at = project_->Parameters().GetParameters().begin;
    // An almanac exactly kAlmanacAgeWarningDays old still passes; only an older one warns.
    if (iAlmanacAgeDays(almanac, at) <= kAlmanacAgeWarningDays) return;
    VStartupFlags flags;
    if (!flags.CheckAlmanac()) return;
    wxBell();
    POkCheckDlg dialog(this, textId == 289 ? kTextSelectedAlmanacOld : kTextProjectAlmanacOld, kTextWarning,
                       kTextDoNotCheckAgain);
    dialog.Execute();
    // The box can only turn the check off; leaving it unticked keeps the stored flag as it is.
    if (dialog.IsChecked()) flags.SetCheckAlmanac(false);
}
