/*
 * Handles the commands that do not depend on an open project and gives the project's client its
 * shared tools. Find routes a command to its method; the methods mostly run a dialog and then
 * store or announce the result. A changed projection goes through SetDisplayProjection to the
 * virtual SettingsChanged, the same method that an options page's message reaches, so a derived
 * client sees both. Dialogs on point tables run inside RunSiteDialog, which turns database
 * exceptions into a warning.
 */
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

}  // namespace

VSkyvaneMDIClient::VSkyvaneMDIClient(VSkyvaneDecoratedFrame& frame) : frame_(frame) {
    // The project is looked up at the time of the question, so one opened later is found too. The
    // callback holds this, which is why the destructor takes it away again.
    SetActiveProjectSource([this]() -> owl::TDocument* { return Project(); });
}

VSkyvaneMDIClient::~VSkyvaneMDIClient() { SetActiveProjectSource({}); }

VSkyvaneProjectDocument* VSkyvaneMDIClient::Project() const { return frame_.GetProject(); }

void VSkyvaneMDIClient::Warn(const std::string& text) {
    MessageBox(this, text, lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
}

// OK in a point editor selects the point in its name box when its table had
// none selected; the computation then changes, so the user is told.
void VSkyvaneMDIClient::SaySelectedByOk(const char* kind, const std::string& name) {
    // An empty name means that OK selected nothing new.
    if (name.empty()) return;
    if (auto* bar = dynamic_cast<TMessageBar*>(frame_.ChildWithId(IDW_STATUSBAR)))
        bar->SetText((std::string(kind) + " \"" + name +
                      "\" is now selected for the computation (Project > Point Selection changes it).")
                         .c_str());
}

// One outer item whose popup holds the real entries. EvRButtonDown takes the popup of the first
// item, so an override must return at least one item.
owl::TMenuRes VSkyvaneMDIClient::SpeedMenu() const {
    return {{{"SpeedMenu", 0, {{"New", CM_PROJECTNEW, {}}, {"Open...", CM_PROJECTOPEN, {}}}}}};
}

void VSkyvaneMDIClient::EvRButtonDown(unsigned modKeys, const owl::TPoint& point) {
    TMDIClient::EvRButtonDown(modKeys, point);
    const owl::TMenuRes speed = SpeedMenu();
    owl::TPopupMenu menu(owl::TMenuRes{speed.Items.front().Popup});
    // The mouse position is relative to this window while the menu wants screen coordinates. The
    // frame is passed as the owner, so the chosen command starts its way there.
    menu.TrackPopupMenu(owl::TPM_RIGHTBUTTON, ClientToScreen(point), frame_);
}

bool VSkyvaneMDIClient::Find(TEventInfo& info) {
    // Built once and shared by all clients; the object is supplied at the lookup below.
    static const TResponseTable table{
        OnCommand(CM_CONTROLPOINTS, &VSkyvaneMDIClient::CmControlPoints),
        OnCommand(CM_BINARYCONFIG0, &VSkyvaneMDIClient::CmBinaryConfiguration0),
        OnCommand(CM_BINARYCONFIG1, &VSkyvaneMDIClient::CmBinaryConfiguration1),
        OnCommand(CM_SERIESCONFIG0, &VSkyvaneMDIClient::CmSeriesConfiguration0),
        OnCommand(CM_SERIESCONFIG1, &VSkyvaneMDIClient::CmSeriesConfiguration1),
        OnOptionsChanged(&VSkyvaneMDIClient::SettingsChanged),
        OnCommand(CM_CLOSEWINDOW, &VSkyvaneMDIClient::CmCloseWindow),
        OnCommand(CM_OPTIONS, &VSkyvaneMDIClient::CmOptions),
        OnCommand(CM_ABOUT, &VSkyvaneMDIClient::CmAbout),
        OnCommand(CM_COORDINATESYSTEM, &VSkyvaneMDIClient::CmCoordinateSystem),
        OnCommand(CM_SCHEDULES, &VSkyvaneMDIClient::CmSchedules),
        OnCommand(CM_HELPCONTENTS, &VSkyvaneMDIClient::CmHelpContents),
        OnCommand(IDHELP, &VSkyvaneMDIClient::CmHelpContents),
        OnCommand(CM_HELPSEARCH, &VSkyvaneMDIClient::CmHelpSearch),
    };
    // These ids are compared one by one with the array, so they need not be consecutive. The array
    // must hold at least kReceiverTypeCount ids.
    for (int type = 0; type < kReceiverTypeCount; ++type) {
        if (info.Msg != WM_COMMAND || info.Id != CM_CONFIGURATIONS[type]) continue;
        // The handler is shared by all receiver types and cannot carry the loop's index, so it
        // finds it again from the command id: the id at position 3 of the array gives type 3. The
        // search cannot miss, because Find has just matched the same id.
        static const THandlerFn configurations = [](TEventHandler& h, TParam1 p1, TParam2) {
            const auto* at = std::find(std::begin(CM_CONFIGURATIONS), std::end(CM_CONFIGURATIONS), LoWord(p1));
            HandlerObject<VSkyvaneMDIClient>(h).CmConfigurations(static_cast<int>(at - std::begin(CM_CONFIGURATIONS)));
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &configurations;
        return true;
    }
    return table.Find(*this, info) || TMDIClient::Find(info);
}


void VSkyvaneMDIClient::CmOptions() {
    THelper helper;
    std::string ini;
    iExecuteOptionsDialog(&frame_, helper->GetIniFileName(ini));
    // The plan view reads its symbols itself, whatever the dialog returned.
    if (VSkyvaneProjectDocument* project = Project()) vNotifyDocumentTree(*project, kViewPlanSymbolsChanged, 0);
}

void VSkyvaneMDIClient::CmAbout() { iExecuteAboutBox(&frame_); }


void VSkyvaneMDIClient::ShowHelp(unsigned command) {
    std::string file = VSingletonServerT<VDirectoryServer>()->GetProgramDirectory();
    // With or without a closing slash the folder "/opt/x" gives "/opt/x/trelvun.hlp". An empty
    // folder gets no slash, which would turn the name into a path from the root.
    if (!file.empty() && file.back() != '/') file += '/';
    WinHelp(this, file + "trelvun.hlp", command, 0);
}

void VSkyvaneMDIClient::CmHelpContents() { ShowHelp(HELP_CONTENTS); }

// An empty key opens the help's search.
void VSkyvaneMDIClient::CmHelpSearch() { ShowHelp(HELP_PARTIALKEY); }

int16_t VSkyvaneMDIClient::GetDisplayProjection() { return nProjectionIdSetting(sProgramSettingsFile()); }

void VSkyvaneMDIClient::SetDisplayProjection(int16_t id, bool changed) {
    // Read before the write, since afterwards the stored id would equal the new one and no change
    // could be seen.
    const int16_t before = GetDisplayProjection();
    std::unique_ptr<VConfigManagerAbstract> settings(VConfigManagerAbstract::Create(
        VConfigManagerAbstract::kProfile, "PROJECTION", sProgramSettingsFile().c_str()));
    // A failed write ends here without an announcement, so the views do not follow an id that was
    // not stored.
    if (!settings->WriteInt("PROJECTIONID", id)) {
        Warn("The coordinate system could not be stored in " + sProgramSettingsFile() +
                       ".\n\nCheck that the folder can be written and choose it again.");
        return;
    }
    // The same id can still need an announcement: with 5 stored and 5 chosen, an edited list
    // arrives as changed and the definition behind 5 may be another one.
    if (changed || id != before) SettingsChanged("PROJECTION", id);
}

void VSkyvaneMDIClient::CmCoordinateSystem() {
    const VProjectionFolders folders = ProgramProjectionFolders();
    // Serves as both the preselected id and the place for the answer; anything but OK leaves the
    // stored id as it was.
    int16_t chosen = GetDisplayProjection();
    bool listChanged = false;
    if (iExecuteProjectionSelectionDialog(this, folders, chosen, false, &chosen, &listChanged) != IDOK) return;
    SetDisplayProjection(chosen, listChanged);
}

void VSkyvaneMDIClient::CmConfigurations(int receiverType) { iRunLogGroupDialog(this, receiverType); }

void VSkyvaneMDIClient::CmSchedules() {
    // Session times are shown as the program shows its times.
    VTimeSettings time;
    // Fetched because the call fills three values; the schedule dialog is given the format and the
    // offset.
    int leapSeconds = 0;
    VDateTimeServer::Instance().GetTimeSettings(&time.format, &time.offset, &leapSeconds);
    iRunScheduleDialog(this, time);
}

void VSkyvaneMDIClient::CmCloseWindow() {
    if (TMDIChild* child = GetActiveMDIChild()) child->CloseWindow();
}




// An exception skips the rest of the passed function, such as a commit after the dialog, but the
// caller goes on after this call. Exceptions of other types pass through.
void VSkyvaneMDIClient::RunSiteDialog(const std::function<void()>& dialog) {
    try {
        dialog();
    } catch (const VXDatabase& e) {
        // An exception with an empty text ends the command without a box.
        if (*e.what()) Warn(e.what());
    }
}


void VSkyvaneMDIClient::CmControlPoints() {
    VSiteDialogOptions options;
    options.caption = "Control Point Editor";
    std::string selectedByOk;
    options.selectedByOk = &selectedByOk;
    // CmPoints sets the opposite mode. Neither command puts the old one back, so each has to set
    // its own before its dialog opens.
    SetControlPointMode(true);
    if (VSkyvaneProjectDocument* project = Project()) {
        if (!project->ControlPoints().IsOpen()) return;
        RunSiteDialog([&] {
            VSiteDialogProjection projection;
            if (iExecuteSiteDialog(this, project->ControlPoints(), options, &projection) != IDOK) return;
            // The dialog hands back a wider id than the settings keep, hence the cast to 16 bits.
            SetDisplayProjection(static_cast<int16_t>(projection.id), projection.changed);
            SaySelectedByOk("Control point", selectedByOk);
            vNotifyDocumentTree(*project, kViewPlanPointsChanged, 0);
            project->ControlPoints().Commit(true);
        });
        return;
    }
    // Without a project the shared table is edited by itself.
    VSiteFileLayerDocument table;
    table.SetUi(&frame_.GetHost());
    RunSiteDialog([&] {
        // A table that does not open ends the command without the editor.
        if (!OpenLocationTable(table, kDocModeWrite, VSkyvaneDecoratedFrame::GetControlPointsPath())) return;
        VSiteDialogProjection projection;
        if (iExecuteSiteDialog(this, table, options, &projection) != IDOK) return;
        table.Commit();
        SetDisplayProjection(static_cast<int16_t>(projection.id), projection.changed);
    });
    // Reached after OK, a cancel, a failed open and a database exception alike, so Close also
    // meets a table that never opened.
    table.Close();
}


void VSkyvaneMDIClient::ConfigureBinaryReceiver(int brand) { VPluginCalls().ConfigureBinaryReceiver(GetHandle(), brand); }

void VSkyvaneMDIClient::ConfigureReceiverSeries(int model) {
    THelper helper;
    VPluginCalls().ConfigureReceiverSeries(GetHandle(), model, helper->GetDirectoryServer()->GetProgramDirectory());
}

// Reached from the options message and from SetDisplayProjection. The section is applied to the
// frame from the settings file, so it has to be written there before the call; the value matters
// just to an override.
void VSkyvaneMDIClient::SettingsChanged(const char* section, int32_t) {
    if (!section) return;
    THelper helper;
    std::string ini;
    VOptionsHelper(helper->GetIniFileName(ini), &frame_).ApplySection(section, nullptr);
}

