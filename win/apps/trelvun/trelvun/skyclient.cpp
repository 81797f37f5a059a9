#include "win/apps/trelvun/trelvun/skyclient.h"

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

void Warn(TWindow* owner, const std::string& text) {
    MessageBox(owner, text, lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
}

// OK in a point editor selects the point in its name box when its table had
// none selected; the computation then changes, so the user is told.
void SaySelectedByOk(TWindow& frame, const char* kind, const std::string& name) {
    if (name.empty()) return;
    if (auto* bar = dynamic_cast<TMessageBar*>(frame.ChildWithId(IDW_STATUSBAR)))
        bar->SetText((std::string(kind) + " \"" + name +
                      "\" is now selected for the computation (Project > Point Selection changes it).")
                         .c_str());
}

std::string WithArgument(const char* format, const std::string& argument) {
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace

std::map<unsigned, VSkyvaneMDIClient::TViewMaker>& VSkyvaneMDIClient::Views() {
    static std::map<unsigned, TViewMaker> views;
    return views;
}

void VSkyvaneMDIClient::RegisterView(unsigned command, TViewMaker maker) { Views()[command] = std::move(maker); }

VSkyvaneMDIClient::VSkyvaneMDIClient(VSkyvaneDecoratedFrame& frame) : frame_(frame) {
    SetActiveProjectSource([this]() -> owl::TDocument* { return Project(); });
}

VSkyvaneMDIClient::~VSkyvaneMDIClient() { SetActiveProjectSource({}); }

VSkyvaneProjectDocument* VSkyvaneMDIClient::Project() const { return frame_.GetProject(); }

owl::TMenuRes VSkyvaneMDIClient::SpeedMenu() const {
    if (Project()) return PlanProjectMenu();
    return {{{"SpeedMenu", 0, {{"New", CM_PROJECTNEW, {}}, {"Open...", CM_PROJECTOPEN, {}}}}}};
}

void VSkyvaneMDIClient::EvRButtonDown(unsigned modKeys, const owl::TPoint& point) {
    TMDIClient::EvRButtonDown(modKeys, point);
    const owl::TMenuRes speed = SpeedMenu();
    owl::TPopupMenu menu(owl::TMenuRes{speed.Items.front().Popup});
    menu.TrackPopupMenu(owl::TPM_RIGHTBUTTON, ClientToScreen(point), frame_);
}

bool VSkyvaneMDIClient::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(CM_ALMANAC, &VSkyvaneMDIClient::CmAlmanac),
        OnCommand(CM_FILEPRINTERSETUP, &VSkyvaneMDIClient::CmPrintSetup),
        OnCommand(CM_PARAMETERS, &VSkyvaneMDIClient::CmParameters),
        OnCommand(CM_POINTS, &VSkyvaneMDIClient::CmPoints),
        OnCommand(CM_POINTSELECTION, &VSkyvaneMDIClient::CmPointSelection),
        OnCommand(CM_CONTROLPOINTS, &VSkyvaneMDIClient::CmControlPoints),
        OnCommand(CM_BINARYCONFIG0, &VSkyvaneMDIClient::CmBinaryConfiguration0),
        OnCommand(CM_BINARYCONFIG1, &VSkyvaneMDIClient::CmBinaryConfiguration1),
        OnCommand(CM_SERIESCONFIG0, &VSkyvaneMDIClient::CmSeriesConfiguration0),
        OnCommand(CM_SERIESCONFIG1, &VSkyvaneMDIClient::CmSeriesConfiguration1),
        OnOptionsChanged(&VSkyvaneMDIClient::SettingsChanged),
        OnMessage(WM_REFRESHPROJECT, &VSkyvaneMDIClient::EvRefreshProject),
        OnCommand(CM_CLOSEWINDOW, &VSkyvaneMDIClient::CmCloseWindow),
        OnCommand(CM_OPTIONS, &VSkyvaneMDIClient::CmOptions),
        OnCommand(CM_ABOUT, &VSkyvaneMDIClient::CmAbout),
        OnCommand(CM_COORDINATESYSTEM, &VSkyvaneMDIClient::CmCoordinateSystem),
        OnCommand(CM_SCHEDULES, &VSkyvaneMDIClient::CmSchedules),
        OnCommand(IDG_SITE, &VSkyvaneMDIClient::CmGadgetPoints),
        OnCommand(IDG_SPAN, &VSkyvaneMDIClient::CmGadgetParameters),
        OnCommand(IDG_MASK, &VSkyvaneMDIClient::CmGadgetParameters),
        OnCommandEnable(IDG_SITE, &VSkyvaneMDIClient::CeProject),
        OnCommandEnable(IDG_SPAN, &VSkyvaneMDIClient::CeProject),
        OnCommandEnable(IDG_MASK, &VSkyvaneMDIClient::CeProject),
        OnCommand(CM_HELPCONTENTS, &VSkyvaneMDIClient::CmHelpContents),
        OnCommand(IDHELP, &VSkyvaneMDIClient::CmHelpContents),
        OnCommand(CM_HELPSEARCH, &VSkyvaneMDIClient::CmHelpSearch),
        OnCommandEnable(CM_ALMANAC, &VSkyvaneMDIClient::CeProject),
        OnCommandEnable(CM_PARAMETERS, &VSkyvaneMDIClient::CeProject),
        OnCommandEnable(CM_POINTS, &VSkyvaneMDIClient::CeProject),
        OnCommandEnable(CM_POINTSELECTION, &VSkyvaneMDIClient::CeProject),
    };
    for (int type = 0; type < kReceiverTypeCount; ++type) {
        if (info.Msg != WM_COMMAND || info.Id != CM_CONFIGURATIONS[type]) continue;
        static const THandlerFn configurations = [](TEventHandler& h, TParam1 p1, TParam2) {
            const auto* at = std::find(std::begin(CM_CONFIGURATIONS), std::end(CM_CONFIGURATIONS), LoWord(p1));
            HandlerObject<VSkyvaneMDIClient>(h).CmConfigurations(static_cast<int>(at - std::begin(CM_CONFIGURATIONS)));
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &configurations;
        return true;
    }
    const bool viewCommand = (info.Id >= CM_AZELTABLE && info.Id <= CM_RECTPLOT) || info.Id == CM_PLANVIEW;
    if (info.Msg == WM_COMMAND && viewCommand) {
        static const THandlerFn view = [](TEventHandler& h, TParam1 p1, TParam2) {
            HandlerObject<VSkyvaneMDIClient>(h).CmView(LoWord(p1));
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &view;
        return true;
    }
    // The views need a project: their tool-bar buttons are grey without one.
    if (info.Msg == WM_COMMAND_ENABLE && viewCommand) {
        static const THandlerFn enable = [](TEventHandler& h, TParam1, TParam2 p2) {
            HandlerObject<VSkyvaneMDIClient>(h).CeProject(*reinterpret_cast<TCommandEnabler*>(p2));
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &enable;
        return true;
    }
    return table.Find(*this, info) || TMDIClient::Find(info);
}

void VSkyvaneMDIClient::CeProject(TCommandEnabler& ce) { ce.Enable(Project() != nullptr); }

void VSkyvaneMDIClient::CmOptions() {
    THelper helper;
    std::string ini;
    iExecuteOptionsDialog(&frame_, helper->GetIniFileName(ini));
    // The plan view reads its symbols itself, whatever the dialog returned.
    if (VSkyvaneProjectDocument* project = Project()) vNotifyDocumentTree(*project, kViewPlanSymbolsChanged, 0);
}

void VSkyvaneMDIClient::CmAbout() { iExecuteAboutBox(&frame_); }

void VSkyvaneMDIClient::CmPrintSetup() { vPrinterSetup(&frame_); }

void VSkyvaneMDIClient::ShowHelp(unsigned command) {
    std::string file = VSingletonServerT<VDirectoryServer>()->GetProgramDirectory();
    if (!file.empty() && file.back() != '/') file += '/';
    WinHelp(this, file + "trelvun.hlp", command, 0);
}

void VSkyvaneMDIClient::CmHelpContents() { ShowHelp(HELP_CONTENTS); }

// An empty key opens the help's search.
void VSkyvaneMDIClient::CmHelpSearch() { ShowHelp(HELP_PARTIALKEY); }

int16_t VSkyvaneMDIClient::GetDisplayProjection() { return nProjectionIdSetting(sProgramSettingsFile()); }

void VSkyvaneMDIClient::SetDisplayProjection(int16_t id, bool changed) {
    const int16_t before = GetDisplayProjection();
    std::unique_ptr<VConfigManagerAbstract> settings(VConfigManagerAbstract::Create(
        VConfigManagerAbstract::kProfile, "PROJECTION", sProgramSettingsFile().c_str()));
    if (!settings->WriteInt("PROJECTIONID", id)) {
        Warn(this, "The coordinate system could not be stored in " + sProgramSettingsFile() +
                       ".\n\nCheck that the folder can be written and choose it again.");
        return;
    }
    if (changed || id != before) SettingsChanged("PROJECTION", id);
}

void VSkyvaneMDIClient::CmCoordinateSystem() {
    VSingletonServerT<VDirectoryServer> directories;
    const VProjectionFolders folders{directories->GetSystemDirectory(), directories->GetUserSystemDirectory()};
    // The user's definitions start as the shipped ones; the shipped folder is never written.
    for (const char* name : {"USRPRJ.DAT", "USRDATUM.DAT"}) {
        std::error_code ec;
        const fs::path shipped = fs::path(folders.system) / name, own = fs::path(folders.user) / name;
        if (!os::FindFileNoCase(folders.user, name) && fs::exists(shipped, ec)) fs::copy_file(shipped, own, ec);
    }
    int16_t chosen = GetDisplayProjection();
    bool listChanged = false;
    if (iExecuteProjectionSelectionDialog(this, folders, chosen, false, &chosen, &listChanged) != IDOK) return;
    SetDisplayProjection(chosen, listChanged);
}

void VSkyvaneMDIClient::CmConfigurations(int receiverType) { iRunLogGroupDialog(this, receiverType); }

void VSkyvaneMDIClient::CmSchedules() {
    // Session times are shown as the program shows its times.
    VTimeSettings time;
    int leapSeconds = 0;
    VDateTimeServer::Instance().GetTimeSettings(&time.format, &time.offset, &leapSeconds);
    iRunScheduleDialog(this, time);
}

TResult VSkyvaneMDIClient::EvRefreshProject(TParam1, TParam2) {
    if (Project()) CmView(CM_PLANVIEW);
    return 1;
}

void VSkyvaneMDIClient::CmGadgetPoints() {
    VSkyvaneProjectDocument* project = Project();
    if (project && vQueryDocumentTree(*project, kViewPlanViewOpen, 0)) CmPointSelection();
}

void VSkyvaneMDIClient::CmGadgetParameters() {
    TMDIChild* child = GetActiveMDIChild();
    TWindow* view = child ? child->GetClientWindow() : nullptr;
    if (dynamic_cast<VEpochGraphView*>(view) || dynamic_cast<VEpochAzElView*>(view)) CmParameters();
}

void VSkyvaneMDIClient::CmCloseWindow() {
    if (TMDIChild* child = GetActiveMDIChild()) child->CloseWindow();
}

void VSkyvaneMDIClient::CmAlmanac() {
    if (!Project()) return;
    THelper helper;
    VSkyvaneSettings settings(*helper.operator->());
    TOpenSaveDialog::TData data;
    data.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES;
    data.Filter = kTextAlmanacFilter;
    data.FilterIndex = 5;
    data.DefExt = "ALM";
    data.InitialDir = settings.GetDefaultDir();
    VAlmanacOpenDialog dialog(this, data);
    if (dialog.Execute() != IDOK || data.FileName.empty()) return;
    const std::string folder = fs::path(data.FileName).parent_path().string();
    settings.SetDefaultDir(folder);
    // Downloads with a project open go where its almanac came from.
    helper->GetDirectoryServer()->SetTransferDirectory(folder.c_str());
    ImportAlmanac(data.FileName, uAlmanacCodeOfFileType(data.FilterIndex));
}

bool VSkyvaneMDIClient::ImportAlmanac(const std::string& path, unsigned code) {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return false;
    std::unique_ptr<VAlmanac> almanac;
    unsigned found = code;
    std::string moved;
    wxBusyCursor busy;
    try {
        // The project's span resolves weeks that the file keeps modulo 1024.
        VAlmanacFactory factory(path.c_str(), code, project->Parameters().GetParameters().begin.GetWeek());
        found = factory.GetCode();
        almanac = factory.CreateAlmanac();
        moved = sMovedAlmanacWeekMessage(factory.GetWeekPlacement());
    } catch (const std::bad_alloc&) {
        Warn(this, kTextNotEnoughMemoryAlmanac);
        return false;
    } catch (const VAlmanacAbstractParser::VXAlmanacParser& e) {
        Warn(this, sAlmanacParserMessage(e) + "\n\n" + path);
        return false;
    }
    if (!almanac) return false;
    if (!moved.empty()) Warn(this, moved);
    frame_.CheckAlmanacAge(*almanac, 289);
    if (found != code && (found == kAlmanacCodeYuma || found == kAlmanacCodeUFO)) {
        if (MessageBox(this, WithArgument(kTextAlmanacFormat, lpszAlmanacFamilyName(found)),
                       lpszProjectText(kTextCaption), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
    }
    project->SetProperty(project->FindProperty("Almanac"), almanac.get());
    return true;
}

void VSkyvaneMDIClient::CmParameters() {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    const VAlmanac* almanac = project->Parameters().GetAlmanac();
    if (!almanac) {
        MessageBox(this, lpszProjectText(kTextNoAlmanacForParameters), lpszProjectText(kTextCaption),
                   MB_OK | MB_ICONWARNING | MB_TASKMODAL);
        return;
    }
    VAlmanac copy(*almanac);
    VSkyvaneParametersDlg dialog(this, project->Parameters(), copy, VDateTimeServer::Instance());
    dialog.Execute();
}

void VSkyvaneMDIClient::RunSiteDialog(const std::function<void()>& dialog) {
    try {
        dialog();
    } catch (const VXDatabase& e) {
        if (*e.what()) Warn(this, e.what());
    }
}

void VSkyvaneMDIClient::CmPoints() {
    VSkyvaneProjectDocument* project = Project();
    if (!project || !project->Sites().IsOpen()) return;
    SetControlPointMode(false);
    RunSiteDialog([&] {
        std::string selectedByOk;
        VSiteDialogOptions options;
        options.selectedByOk = &selectedByOk;
        if (iExecuteSiteDialog(this, project->Sites(), options) != IDOK) return;
        SaySelectedByOk(frame_, "Point", selectedByOk);
        // The selection is derived again from the table: the views follow it.
        VSite selected;
        project->Sites().SelectedSite(selected);
        project->Sites().SetProperty(project->Sites().FindProperty("SelectedSite"), &selected);
    });
}

void VSkyvaneMDIClient::CmControlPoints() {
    VSiteDialogOptions options;
    options.caption = "Control Point Editor";
    std::string selectedByOk;
    options.selectedByOk = &selectedByOk;
    SetControlPointMode(true);
    if (VSkyvaneProjectDocument* project = Project()) {
        if (!project->ControlPoints().IsOpen()) return;
        RunSiteDialog([&] {
            if (iExecuteSiteDialog(this, project->ControlPoints(), options) != IDOK) return;
            SaySelectedByOk(frame_, "Control point", selectedByOk);
            vNotifyDocumentTree(*project, kViewPlanPointsChanged, 0);
            project->ControlPoints().Commit(true);
        });
        return;
    }
    // Without a project the shared table is edited by itself.
    VSiteFileLayerDocument table;
    table.SetUi(&frame_.GetHost());
    RunSiteDialog([&] {
        if (!OpenLocationTable(table, kDocModeWrite, VSkyvaneDecoratedFrame::GetControlPointsPath())) return;
        if (iExecuteSiteDialog(this, table, options) == IDOK) table.Commit();
    });
    table.Close();
}

void VSkyvaneMDIClient::CmPointSelection() {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    auto empty = [](VSiteFileLayerDocument& table) {
        if (!table.IsOpen()) return true;
        std::unique_ptr<VLocationIterator> it(table.GetIterator());
        return !it || !it->IsValid();
    };
    if (empty(project->Sites()) && empty(project->ControlPoints())) {
        Warn(this, kTextNoPoints);
        return;
    }
    std::unique_ptr<VProjectionConversionHelper> display;
    try {
        display = std::make_unique<VProjectionConversionHelper>();
    } catch (const OrbelleException& e) {
        Warn(this, e.Describe());
        return;
    }
    RunSiteDialog([&] {
        iExecuteSiteSelectionDialog(this, project->Sites(),
                                    project->ControlPoints().IsOpen() ? &project->ControlPoints() : nullptr, *display);
    });
}

void VSkyvaneMDIClient::ConfigureBinaryReceiver(int brand) { VPluginCalls().ConfigureBinaryReceiver(GetHandle(), brand); }

void VSkyvaneMDIClient::ConfigureReceiverSeries(int model) {
    THelper helper;
    VPluginCalls().ConfigureReceiverSeries(GetHandle(), model, helper->GetDirectoryServer()->GetProgramDirectory());
}

void VSkyvaneMDIClient::SettingsChanged(const char* section, int32_t value) {
    if (!section) return;
    THelper helper;
    std::string ini;
    VOptionsHelper(helper->GetIniFileName(ini), &frame_).ApplySection(section, nullptr);
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    const int code = iStrCmpI(section, "GENERAL") == 0      ? kViewGeneralChanged
                     : iStrCmpI(section, "PROJECTION") == 0 ? kViewProjectionChanged
                     : iStrCmpI(section, "TIME") == 0       ? kViewTimeChanged
                                                            : 0;
    if (code) vNotifyDocumentTree(*project, code, static_cast<TParam2>(value));
}

void VSkyvaneMDIClient::CmView(unsigned command) {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return;
    auto maker = Views().find(command);
    if (maker == Views().end()) {
        Warn(this, kTextViewMissing);
        return;
    }
    // An open view of this kind comes forward instead of a second one.
    if (!vQueryDocumentTree(*project, kViewQueryOpen, static_cast<TParam2>(command))) maker->second(*this, *project);
}
