#pragma once
// The MDI client of the main frame. The project commands (almanac, points,
// parameters, the tables and plots) work on the frame's open project and are
// disabled while none is open; the others work alike with or without one.

#include <functional>
#include <map>
#include <string>

#include "platform/ui/mdi.h"

class VSkyvaneDecoratedFrame;
class VSkyvaneProjectDocument;

class VSkyvaneMDIClient : public owl::TMDIClient {
public:
    // Makes the view window of a table or plot command over the project in
    // an MDI child of the client; null when it cannot.
    using TViewMaker = std::function<owl::TWindow*(VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project)>;
    // The program registers the views it was built with.
    static void RegisterView(unsigned command, TViewMaker maker);

    explicit VSkyvaneMDIClient(VSkyvaneDecoratedFrame& frame);
    ~VSkyvaneMDIClient() override;

    bool Find(owl::TEventInfo& info) override;
    VSkyvaneDecoratedFrame& GetFrame() const { return frame_; }

    // The menu of a right click on the client: New and Open, or with a
    // project open its Point Selection, Almanac, Parameters and Save.
    owl::TMenuRes SpeedMenu() const;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;

    void CmAlmanac();
    void CmParameters();
    void CmPoints();
    void CmPointSelection();
    void CmControlPoints();
    void CmCoordinateSystem();
    void CmCloseWindow();
    void CmOptions();
    void CmAbout();
    // The printer set-up that the plots' and the table's Print use.
    void CmPrintSetup();
    void CmHelpContents();
    void CmHelpSearch();
    void CmView(unsigned command);
    // The receiver configuration libraries (Tools menu).
    void CmBinaryConfiguration0() { ConfigureBinaryReceiver(0); }
    void CmBinaryConfiguration1() { ConfigureBinaryReceiver(1); }
    void CmSeriesConfiguration0() { ConfigureReceiverSeries(0); }
    void CmSeriesConfiguration1() { ConfigureReceiverSeries(1); }
    // The receiver configurations of one receiver type (0 to 6).
    void CmConfigurations(int receiverType);
    void CmSchedules();
    // Status panes clicked: the site pane runs Point Selection while the plan
    // view is open; the span and mask panes run Parameters while a plot or
    // the table is the active window.
    void CmGadgetPoints();
    void CmGadgetParameters();
    // Sent by the frame after it opened or made a project: the project opens
    // with its plan view (or brings the open one forward).
    owl::TResult EvRefreshProject(owl::TParam1, owl::TParam2);
    // Applies a settings section that an options page has just written to
    // the frame, and tells the open project's views.
    void SettingsChanged(const char* section, int32_t value);
    // The projection definition that coordinates are shown in ([PROJECTION]
    // PROJECTIONID); storing it announces it when it or the list changed.
    static int16_t GetDisplayProjection();
    void SetDisplayProjection(int16_t id, bool changed);
    // Loads the almanac file into the project; false when it was not set.
    bool ImportAlmanac(const std::string& path, unsigned code);

private:
    void CeProject(owl::TCommandEnabler& ce);
    void ShowHelp(unsigned command);
    void ConfigureBinaryReceiver(int brand);
    void ConfigureReceiverSeries(int model);
    // The site dialogs' table exceptions are shown and end the command.
    void RunSiteDialog(const std::function<void()>& dialog);
    VSkyvaneProjectDocument* Project() const;
    static std::map<unsigned, TViewMaker>& Views();

    VSkyvaneDecoratedFrame& frame_;
};
