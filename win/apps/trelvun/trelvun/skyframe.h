#pragma once
// The main window: the project file commands, the recent-projects list, the
// start-up choice, the almanac-age warning and the status-bar panes of an
// open project. It owns the open project; one project is open at a time.

#include <functional>
#include <memory>
#include <string>

#include "win/apps/trelvun/trelvun/skyhost.h"
#include "win/owlext/winbar/msgvbar.h"

class VSkyvaneMDIClientProject;
class VSkyvaneProjectView;
class VSkyvaneProjectDocument;
class TRecentFiles;

class VSkyvaneDecoratedFrame : public TOrlatecDecMDIFrame {
public:
    // The start-up choice: 1 new project, 2 open a project, 3 re-open the last
    // one (named by lastName), 4 or 0 none. Set by the program when the
    // welcome dialog is part of it; without it the program starts without a
    // project.
    using TWelcome = std::function<int(owl::TWindow& owner, const std::string& lastName)>;
    static void SetWelcome(TWelcome welcome);

    // firstArgument: the project named on the command line, or empty.
    VSkyvaneDecoratedFrame(TRecentFiles& recent, std::string firstArgument);
    ~VSkyvaneDecoratedFrame() override;

    bool Find(owl::TEventInfo& info) override;
    // The status bar's and tool bar's commands also keep their new state in the settings.
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    void SetupWindow() override;
    bool CanClose() override;
    // The base's idle action, then an idle call to the view whose window is
    // the command target; true when either wants more idle time.
    bool IdleAction(long idleCount) override;

    void CmProjectNew();
    void CmProjectOpen();
    void CmProjectClose();
    void CmProjectSave();
    void CmProjectSaveAs();
    void CmExit();
    // The plug-in libraries' commands (Tools menu).
    void CmConvertToRinex();
    void CmDownloadUpload();
    void CmSeriesDownload();

    // Opens a project file; false when it was not opened (the reason has
    // been shown).
    bool OpenProjectFile(const std::string& path);
    // Offers to save the open project and closes it with its windows; false
    // when the user kept it open.
    bool CloseProject();
    // Saves the open project under path (".OVB"); false when it was not
    // saved (the reason has been shown) and the project keeps its old path.
    bool SaveProjectAs(const std::string& path);

    VSkyvaneProjectDocument* GetProject() const { return project_.get(); }
    VSkyvaneProjectHost& GetHost() { return host_; }
    VSkyvaneMDIClientProject& GetClient() const { return *client_; }
    TRecentFiles& GetRecentFiles() const { return recent_; }
    // The almanac-age warning for an almanac just opened or loaded.
    void CheckAlmanacAge(const class VAlmanac& almanac, unsigned textId);
    void RebuildMenu();
    // The project folder the file dialogs start in.
    std::string GetProjectsFolder() const;
    // Where downloads go: the transfer folder with a project open, else the data folder.
    std::string GetTransferFolder() const;
    // The shared control-points table.
    static std::string GetControlPointsPath();

private:
    // The client is made before the frame's virtual base, which takes it.
    VSkyvaneDecoratedFrame(VSkyvaneMDIClientProject& client, TRecentFiles& recent, std::string firstArgument);
    bool NewProject();
    // The project of the file, opened; null after its message.
    std::unique_ptr<VSkyvaneProjectDocument> LoadProject(const std::string& path);
    bool SaveAs();
    void ShowProject();
    void StoreLastProject();
    std::string ReadLastProject() const;
    owl::TResult EvSaveProject(owl::TParam1, owl::TParam2);
    owl::TResult EvOpenStartProject(owl::TParam1, owl::TParam2);
    void CeProjectOpen(owl::TCommandEnabler& ce);

    TRecentFiles& recent_;
    std::string firstArgument_;
    VSkyvaneMDIClientProject* client_;
    VSkyvaneProjectHost host_;
    std::unique_ptr<VSkyvaneProjectDocument> project_;
    // The open project's view that stands for the client; it goes before the project.
    std::unique_ptr<VSkyvaneProjectView> projectView_;
    std::string projectsFolder_;
    bool welcomePending_ = true;
};
