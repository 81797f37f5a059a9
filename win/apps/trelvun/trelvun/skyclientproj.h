#pragma once
// The MDI client of the main frame while a project is open: the project's
// commands (Print Setup, Almanac, Points, Point Selection, Parameters, Plan
// View, the table and the plots), which make each view over the project in
// an MDI child or bring an open one forward, and the settings changes passed
// on to the project's views.
//
// The frame's one client window is of this class (the tabbed MDI of the
// window layer keeps its children in the frame's one client window): while
// no project is open its project commands are disabled and the client acts
// as the no-project client it derives from.

#include <map>

#include "win/apps/trelvun/trelvun/skyclient.h"

class VSkyvaneMDIClientProject : public VSkyvaneMDIClient {
public:
    // Makes the view window of a table or plot command over the project in
    // an MDI child of the client; null when it cannot.
    using TViewMaker = std::function<owl::TWindow*(VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project)>;
    // The program registers the views it was built with.
    static void RegisterView(unsigned command, TViewMaker maker);

    explicit VSkyvaneMDIClientProject(VSkyvaneDecoratedFrame& frame) : VSkyvaneMDIClient(frame) {}

    bool Find(owl::TEventInfo& info) override;
    // With a project open: Point Selection, Almanac, Parameters and Save.
    owl::TMenuRes SpeedMenu() const override;

    void CmAlmanac();
    void CmParameters();
    void CmPoints();
    void CmPointSelection();
    // The printer set-up that the plots' and the table's Print use.
    void CmPrintSetup();
    void CmView(unsigned command);
    // Status panes clicked: the site pane runs Point Selection while the plan
    // view is open; the span and mask panes run Parameters while a plot or
    // the table is the active window.
    void CmGadgetPoints();
    void CmGadgetParameters();
    // The span and mask panes describe the active plot or table: elsewhere
    // the mouse empties them.
    void EvMouseMove(unsigned modKeys, const owl::TPoint& point) override;
    // Sent by the frame after it opened or made a project: the project opens
    // with its plan view (or brings the open one forward).
    owl::TResult EvRefreshProject(owl::TParam1, owl::TParam2);
    // Applies the section to the frame, then tells the open project's views.
    void SettingsChanged(const char* section, int32_t value) override;
    // Loads the almanac file into the project; false when it was not set.
    bool ImportAlmanac(const std::string& path, unsigned code);

private:
    void CeProject(owl::TCommandEnabler& ce);
    // Whether the active child shows one of the plots or the table.
    bool ShowsEpochView() const;
    static std::map<unsigned, TViewMaker>& Views();
};
