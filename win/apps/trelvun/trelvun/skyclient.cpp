#include "win/apps/trelvun/trelvun/skyclient.h"

#include <wx/utils.h>

#include <filesystem>

#include "indep/almanac/factory/fctalm.h"
#include "indep/convert/dtserv.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/project/dlgparam.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/apps/trelvun/project/settings.h"
#include "win/apps/trelvun/options/optdlg.h"
#include "win/apps/trelvun/trelvun/about/about.h"
#include "win/apps/trelvun/trelvun/dlgalimp.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/apps/trelvun/trelvun/skytexts.h"

using namespace owl;
namespace fs = std::filesystem;

namespace {

using THelper = VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator>;

void Warn(TWindow* owner, const std::string& text) {
    MessageBox(owner, text, lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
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

VSkyvaneMDIClient::VSkyvaneMDIClient(VSkyvaneDecoratedFrame& frame) : frame_(frame) {}

VSkyvaneProjectDocument* VSkyvaneMDIClient::Project() const { return frame_.GetProject(); }

bool VSkyvaneMDIClient::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(CM_ALMANAC, &VSkyvaneMDIClient::CmAlmanac),
        OnCommand(CM_PARAMETERS, &VSkyvaneMDIClient::CmParameters),
        OnCommand(CM_POINTS, &VSkyvaneMDIClient::CmPoints),
        OnCommand(CM_CLOSEWINDOW, &VSkyvaneMDIClient::CmCloseWindow),
        OnCommand(CM_OPTIONS, &VSkyvaneMDIClient::CmOptions),
        OnCommand(CM_ABOUT, &VSkyvaneMDIClient::CmAbout),
        OnCommandEnable(CM_ALMANAC, &VSkyvaneMDIClient::CeProject),
        OnCommandEnable(CM_PARAMETERS, &VSkyvaneMDIClient::CeProject),
        OnCommandEnable(CM_POINTS, &VSkyvaneMDIClient::CeProject),
    };
    if (info.Msg == WM_COMMAND && info.Id >= CM_AZELTABLE && info.Id <= CM_RECTPLOT) {
        static const THandlerFn view = [](TEventHandler& h, TParam1 p1, TParam2) {
            static_cast<VSkyvaneMDIClient&>(h).CmView(LoWord(p1));
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &view;
        return true;
    }
    return table.Find(*this, info) || TMDIClient::Find(info);
}

void VSkyvaneMDIClient::CeProject(TCommandEnabler& ce) { ce.Enable(Project() != nullptr); }

void VSkyvaneMDIClient::CmOptions() {
    THelper helper;
    std::string ini;
    iExecuteOptionsDialog(&frame_, helper->GetIniFileName(ini));
}

void VSkyvaneMDIClient::CmAbout() { iExecuteAboutBox(&frame_); }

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
    settings.SetDefaultDir(fs::path(data.FileName).parent_path().string());
    ImportAlmanac(data.FileName, uAlmanacCodeOfFileType(data.FilterIndex));
}

bool VSkyvaneMDIClient::ImportAlmanac(const std::string& path, unsigned code) {
    VSkyvaneProjectDocument* project = Project();
    if (!project) return false;
    std::unique_ptr<VAlmanac> almanac;
    unsigned found = code;
    wxBusyCursor busy;
    try {
        // The project's span resolves weeks that the file keeps modulo 1024.
        VAlmanacFactory factory(path.c_str(), code, project->Parameters().GetParameters().begin.GetWeek());
        found = factory.GetCode();
        almanac = factory.CreateAlmanac();
    } catch (const std::bad_alloc&) {
        Warn(this, kTextNotEnoughMemoryAlmanac);
        return false;
    } catch (const VAlmanacAbstractParser::VXAlmanacParser& e) {
        Warn(this, sAlmanacParserMessage(e) + "\n\n" + path);
        return false;
    }
    if (!almanac) return false;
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

void VSkyvaneMDIClient::CmPoints() {
    if (Project()) Warn(this, kTextPointsMissing);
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
