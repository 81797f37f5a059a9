/*
 * Adds the commands that work on the open project: almanac import, parameters, points, and the
 * views. Find tries the view commands and its own table before the base class, and the handlers
 * look the project up anew and do nothing without one. Views are made by functions registered per
 * command, so this client needs no knowledge of how a view is built. Results reach the open views
 * as document properties or as notifications through the document tree.
 */
#include "win/apps/trelvun/trelvun/skyclientproj.h"

#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

#include "indep/almanac/factory/fctalm.h"
#include "indep/convert/dtserv.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/epochgraphview.h"
#include "win/apps/trelvun/project/dlgparam.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/apps/trelvun/project/settings.h"
#include "win/apps/trelvun/epoch/plots/plotprint.h"
#include "win/apps/trelvun/options/optdlg.h"
#include "win/apps/trelvun/plan/planmenus.h"
#include "win/apps/trelvun/plan/planview.h"
#include "win/apps/trelvun/trelvun/about/about.h"
#include "win/apps/trelvun/trelvun/dlgalimp.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/apps/dunmoth/quintabe/editors/groupdlg.h"
#include "win/apps/dunmoth/quintabe/editors/scheddlg.h"
#include "win/apps/trelvun/trelvun/skytexts.h"
#include "win/apps/trelvun/trelvun/plugins/plugins.h"
#include "win/apps/trelvun/site/dialogs/sitedlg.h"
#include "win/siteimp/siteimp.h"
#include "win/apps/trelvun/site/dialogs/siteseldlg.h"
#include "win/options/hlpopdis.h"
#include "win/owlext/print/prtsrv.h"
#include "win/owlext/winbar/msgvbar.h"
#include "win/owlext/config/cfgmng.h"
#include "win/project/dialogs/prjsel.h"
#include "win/project/hlpprojc.h"
#include "indep/orlatec/srvdir.h"
#include "platform/os/paths.h"
#include "platform/ui/help.h"
#include "indep/strutil/strutil.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"
#include "classlib/base/orbexception.h"

using namespace owl;
namespace fs = std::filesystem;

namespace {

using THelper = VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator>;

// Replaces the first %s and leaves any later one: "a %s file" with "Yuma" gives "a Yuma file". The
// argument is inserted as it is, so a percent sign in it does no harm, and a format without %s
// comes back unchanged.
std::string WithArgument(const char* format, const std::string& argument) {
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace

bool VSkyvaneMDIClientProject::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(CM_ALMANAC, &VSkyvaneMDIClientProject::CmAlmanac),
        OnCommand(CM_FILEPRINTERSETUP, &VSkyvaneMDIClientProject::CmPrintSetup),
        OnCommand(CM_PARAMETERS, &VSkyvaneMDIClientProject::CmParameters),
        OnCommand(CM_POINTS, &VSkyvaneMDIClientProject::CmPoints),
        OnCommand(CM_POINTSELECTION, &VSkyvaneMDIClientProject::CmPointSelection),
        OnMessage(WM_REFRESHPROJECT, &VSkyvaneMDIClientProject::EvRefreshProject),
        OnCommand(IDG_SITE, &VSkyvaneMDIClientProject::CmGadgetPoints),
        OnCommand(IDG_SPAN, &VSkyvaneMDIClientProject::CmGadgetParameters),
        OnCommand(IDG_MASK, &VSkyvaneMDIClientProject::CmGadgetParameters),
        OnCommandEnable(IDG_SITE, &VSkyvaneMDIClientProject::CeProject),
        OnCommandEnable(IDG_SPAN, &VSkyvaneMDIClientProject::CeProject),
        OnCommandEnable(IDG_MASK, &VSkyvaneMDIClientProject::CeProject),
        OnCommandEnable(CM_ALMANAC, &VSkyvaneMDIClientProject::CeProject),
        OnCommandEnable(CM_PARAMETERS, &VSkyvaneMDIClientProject::CeProject),
        OnCommandEnable(CM_POINTS, &VSkyvaneMDIClientProject::CeProject),
        OnCommandEnable(CM_POINTSELECTION, &VSkyvaneMDIClientProject::CeProject),
    };
    // Both ends of the range belong to it, so an id placed between CM_AZELTABLE and CM_RECTPLOT is
    // treated as a view command and needs a registered maker. The plan view is named separately
    // because its id is not counted on to lie in the range.
    const bool viewCommand = (info.Id >= CM_AZELTABLE && info.Id <= CM_RECTPLOT) || info.Id == CM_PLANVIEW;
    if (info.Msg == WM_COMMAND && viewCommand) {
        // One handler serves all view commands: the id travels on in p1 and CmView picks the maker
        // by it.
        static const THandlerFn view = [](TEventHandler& h, TParam1 p1, TParam2) {
            HandlerObject<VSkyvaneMDIClientProject>(h).CmView(LoWord(p1));
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &view;
        return true;
    }
    // The views need a project: their tool-bar buttons are grey without one.
    if (info.Msg == WM_COMMAND_ENABLE && viewCommand) {
        static const THandlerFn enable = [](TEventHandler& h, TParam1, TParam2 p2) {
            // For an enable message p2 carries the address of the enabler, not a number.
            HandlerObject<VSkyvaneMDIClientProject>(h).CeProject(*reinterpret_cast<TCommandEnabler*>(p2));
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &enable;
        return true;
    }
    // The own table comes first, so an entry here would win over one of the base class for the
    // same id.
    return table.Find(*this, info) || VSkyvaneMDIClient::Find(info);
}

void VSkyvaneMDIClientProject::CeProject(TCommandEnabler& ce) { ce.Enable(Project() != nullptr); }

owl::TMenuRes VSkyvaneMDIClientProject::SpeedMenu() const {
    if (Project()) return PlanProjectMenu();
    return VSkyvaneMDIClient::SpeedMenu();
}

void VSkyvaneMDIClientProject::SettingsChanged(const char* section, int32_t value) {
    if (!section) return;
    // The frame takes the new settings before the views are told, so a view that redraws at once
    // meets a frame that is up to date. Without a project the work ends after this step.
    VSkyvaneMDIClient::SettingsChanged(section, value);
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    // Sections other than these three give 0, which stands for no notification. A projection
    // change to id 5 arrives as "PROJECTION" with 5 and goes out as kViewProjectionChanged with 5.
    const int code = iStrCmpI(section, "GENERAL") == 0      ? kViewGeneralChanged
                     : iStrCmpI(section, "PROJECTION") == 0 ? kViewProjectionChanged
                     : iStrCmpI(section, "TIME") == 0       ? kViewTimeChanged
                                                            : 0;
    if (code) vNotifyDocumentTree(*project, code, static_cast<TParam2>(value));
}

void VSkyvaneMDIClientProject::CmPrintSetup() { vPrinterSetup(&frame_); }

TResult VSkyvaneMDIClientProject::EvRefreshProject(TParam1, TParam2) {
    // Goes through CmView, so a plan that is already open comes forward and no second one is made.
    if (Project()) CmView(CM_PLANVIEW);
    return 1;
}

void VSkyvaneMDIClientProject::CmGadgetPoints() {
    VSkyvaneProjectDocument* project = Project();
    // The gadget reacts just while a plan view answers the query; the menu command for the same
    // dialog has no such condition.
    if (project && vQueryDocumentTree(*project, kViewPlanViewOpen, 0)) CmPointSelection();
}

// Looks at the active child alone: an epoch view open behind another window does not count. With
// no active child, view is null and both casts give null, so the answer is false.
bool VSkyvaneMDIClientProject::ShowsEpochView() const {
    TMDIChild* child = GetActiveMDIChild();
    TWindow* view = child ? child->GetClientWindow() : nullptr;
    return dynamic_cast<VEpochGraphView*>(view) || dynamic_cast<VEpochAzElView*>(view);
}

void VSkyvaneMDIClientProject::CmGadgetParameters() {
    if (ShowsEpochView()) CmParameters();
}

void VSkyvaneMDIClientProject::EvMouseMove(unsigned modKeys, const TPoint& point) {
    VSkyvaneMDIClient::EvMouseMove(modKeys, point);
    // While an epoch view is active its span and mask texts stay; otherwise the loop below blanks
    // both gadgets.
    if (ShowsEpochView()) return;
    for (int id : {IDG_SPAN, IDG_MASK}) {
        // Lives for one pass of the loop, so the receiver must take the text during the call and
        // not keep the pointer.
        TGadgetTextInfo info{static_cast<uint16_t>(id), ""};
        frame_.HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<TParam2>(&info));
    }
}

void VSkyvaneMDIClientProject::CmAlmanac() {
    if (!Project()) return;
    THelper helper;
    VSkyvaneSettings settings(*helper.operator->());
    TOpenSaveDialog::TData data;
    data.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES;
    data.Filter = kTextAlmanacFilter;
    // The filter index counts from 1. It preselects the fifth entry here, and after OK it holds
    // the user's choice, from which the almanac code is derived below.
    data.FilterIndex = 5;
    data.DefExt = "ALM";
    data.InitialDir = settings.GetDefaultDir();
    VAlmanacOpenDialog dialog(this, data);
    // A cancel leaves the remembered folder and the transfer folder untouched.
    if (dialog.Execute() != IDOK || data.FileName.empty()) return;
    // "/data/alm/week.alm" gives "/data/alm". The folder is stored before the import, so it is
    // remembered even if the file then turns out to be unreadable.
    const std::string folder = fs::path(data.FileName).parent_path().string();
    settings.SetDefaultDir(folder);
    // Downloads with a project open go where its almanac came from.
    helper->GetDirectoryServer()->SetTransferDirectory(folder.c_str());
    ImportAlmanac(data.FileName, uAlmanacCodeOfFileType(data.FilterIndex));
}

// Returns true once the almanac has been handed to the project. A failure, or a refusal of the
// format question, returns false and leaves the project's almanac alone.
bool VSkyvaneMDIClientProject::ImportAlmanac(const std::string& path, unsigned code) {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return false;
    std::unique_ptr<VAlmanac> almanac;
    // Starts as the requested code and is replaced by the one that the factory recognised; the two
    // are compared further down.
    unsigned found = code;
    std::string moved, skipped;
    wxBusyCursor busy;
    // A stored week 100 can mean 100, 1124 or 2148, so the factory is given the week in which the
    // project's span begins. The messages are collected inside the block, while the factory
    // exists, and shown after it.
    try {
        // The project's span resolves weeks that the file keeps modulo 1024.
        VAlmanacFactory factory(path.c_str(), code, project->Parameters().GetParameters().begin.GetWeek());
        found = factory.GetCode();
        almanac = factory.CreateAlmanac();
        moved = sMovedAlmanacWeekMessage(factory.GetWeekPlacement());
        skipped = sSkippedAlmanacRecordsMessage(factory.GetSkippedRecordNames());
    } catch (const std::bad_alloc&) {
        Warn(kTextNotEnoughMemoryAlmanac);
        return false;
    } catch (const VAlmanacAbstractParser::VXAlmanacParser& e) {
        Warn(sAlmanacParserMessage(e, path));
        return false;
    }
    // No almanac and no exception: the import ends without a message.
    if (!almanac) return false;
    if (!skipped.empty()) Warn(skipped);
    if (!moved.empty()) Warn(moved);
    frame_.CheckAlmanacAge(*almanac, 289);
    // Asks when the file is in another format than the chosen one and that format is Yuma or UFO.
    // Other mismatches are accepted without a question, and so is a Yuma file opened as Yuma.
    if (found != code && (found == kAlmanacCodeYuma || found == kAlmanacCodeUFO)) {
        if (MessageBox(this, WithArgument(kTextAlmanacFormat, lpszAlmanacFamilyName(found)),
                       lpszProjectText(kTextCaption), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
    }
    // The pointer stays owned by this method and the almanac is destroyed on return, so the
    // property must take its own copy during the call.
    project->SetProperty(project->FindProperty("Almanac"), almanac.get());
    return true;
}

void VSkyvaneMDIClientProject::CmParameters() {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    const VAlmanac* almanac = project->Parameters().GetAlmanac();
    if (!almanac) {
        MessageBox(this, lpszProjectText(kTextNoAlmanacForParameters), lpszProjectText(kTextCaption),
                   MB_OK | MB_ICONWARNING | MB_TASKMODAL);
        return;
    }
    // The dialog works on this copy, so the project's almanac cannot change under its other users
    // while the dialog is open.
    VAlmanac copy(*almanac);
    VSkyvaneParametersDlg dialog(this, project->Parameters(), copy, VDateTimeServer::Instance());
    // The result is not looked at: changes have to reach the project through the parameters object
    // that the dialog was given.
    dialog.Execute();
}

void VSkyvaneMDIClientProject::CmPoints() {
    VSkyvaneProjectDocument* project = Project();
    if (!project || !project->Sites().IsOpen()) return;
    // Must come before the dialog, since an earlier CmControlPoints leaves the mode on true.
    SetControlPointMode(false);
    RunSiteDialog([&] {
        std::string selectedByOk;
        VSiteDialogOptions options;
        options.selectedByOk = &selectedByOk;
        VSiteDialogProjection projection;
        if (iExecuteSiteDialog(this, project->Sites(), options, &projection) != IDOK) return;
        SetDisplayProjection(static_cast<int16_t>(projection.id), projection.changed);
        SaySelectedByOk("Point", selectedByOk);
        // The selection is derived again from the table: the views follow it.
        VSite selected;
        project->Sites().SelectedSite(selected);
        project->Sites().SetProperty(project->Sites().FindProperty("SelectedSite"), &selected);
    });
}

void VSkyvaneMDIClientProject::CmPointSelection() {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    // A table counts as empty when it is closed, gives no iterator, or gives one that is not valid
    // at its start. One table with a point is enough to go on.
    auto empty = [](VSiteFileLayerDocument& table) {
        if (!table.IsOpen()) return true;
        std::unique_ptr<VLocationIterator> it(table.GetIterator());
        return !it || !it->IsValid();
    };
    if (empty(project->Sites()) && empty(project->ControlPoints())) {
        Warn(kTextNoPoints);
        return;
    }
    // Created outside RunSiteDialog, which does not catch OrbelleException, and kept here so that
    // it outlives the dialog that refers to it.
    std::unique_ptr<VProjectionConversionHelper> display;
    try {
        display = std::make_unique<VProjectionConversionHelper>();
    } catch (const OrbelleException& e) {
        Warn(e.Describe());
        return;
    }
    RunSiteDialog([&] {
        // A closed control point table is passed as null, while the project's own sites are passed
        // whether open or not.
        iExecuteSiteSelectionDialog(this, project->Sites(),
                                    project->ControlPoints().IsOpen() ? &project->ControlPoints() : nullptr, *display);
    });
}

void VSkyvaneMDIClientProject::CmView(unsigned command) {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    // The maker is looked up before the open views are asked, so a command without one gives the
    // warning in any case.
    auto maker = Views().find(command);
    if (maker == Views().end()) {
        Warn(kTextViewMissing);
        return;
    }
    // An open view of this kind comes forward instead of a second one.
    if (!vQueryDocumentTree(*project, kViewQueryOpen, static_cast<TParam2>(command))) maker->second(*this, *project);
}

// Created at the first call, so makers can be registered before any client exists, as the
// application's start needs.
std::map<unsigned, VSkyvaneMDIClientProject::TViewMaker>& VSkyvaneMDIClientProject::Views() {
    static std::map<unsigned, TViewMaker> views;
    return views;
}

// A second registration for the same command replaces the first.
void VSkyvaneMDIClientProject::RegisterView(unsigned command, TViewMaker maker) { Views()[command] = std::move(maker); }
