#include "win/apps/trelvun/trelvun/skyviews.h"

#include <memory>
#include <string>

#include "classlib/base/orbexception.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/plotview.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/apps/trelvun/trelvun/skyclient.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/project/hlpprojc.h"

using namespace owl;

namespace {

// Constructed before the table view that keeps a reference to it and
// destroyed after it.
struct VProjectionHolder {
    std::unique_ptr<VProjectionConversionHelper> projection;
};

class VSkyvaneAzElView : private VProjectionHolder, public VEpochAzElView {
public:
    VSkyvaneAzElView(std::unique_ptr<VProjectionConversionHelper> helper, VSkyvaneProjectDocument& project,
                     TWindow* parent)
        : VProjectionHolder{std::move(helper)},
          VEpochAzElView(project, parent, project.EpochProject(), project.Epochs(), *projection) {}
};

TWindow* OpenInChild(VSkyvaneMDIClient& client, TWindow* view, TMDIChild* child) {
    child->SetClientWindow(view);
    child->Create();
    child->ShowWindow(SW_SHOW);
    client.Activate(*child);
    return view;
}

TWindow* MakeAzElView(VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project) {
    std::unique_ptr<VProjectionConversionHelper> projection;
    try {
        projection = std::make_unique<VProjectionConversionHelper>();
    } catch (const OrbelleException& e) {
        MessageBox(&client,
                   "The coordinate projection files cannot be read, so the Az./El. table cannot be shown.\n\n" +
                       e.Describe() + "\n\nReinstall the program's data files and try again.",
                   lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // The table reads the epochs when it is created.
    if (!project.Epochs().ComputeEpoch()) return nullptr;
    auto* child = new TMDIChild(client, "Az./El. Table");
    auto* view = new VSkyvaneAzElView(std::move(projection), project, child);
    return OpenInChild(client, view, child);
}

TWindow* MakePlotView(VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project, VEpochPlotKind kind,
                      const char* title) {
    // Plots read the epochs at every paint; they are computed once here, before the first.
    if (!project.Epochs().ComputeEpoch()) return nullptr;
    auto* child = new TMDIChild(client, title);
    auto* view = new VEpochPlotView(project, child, kind, project.EpochProject(), project.Epochs());
    return OpenInChild(client, view, child);
}

}  // namespace

void vRegisterSkyvaneViews() {
    VSkyvaneMDIClient::RegisterView(CM_AZELTABLE, MakeAzElView);
    static const struct {
        unsigned command;
        VEpochPlotKind kind;
        const char* title;
    } plots[] = {
        {CM_DOPPLOT, VEpochPlotKind::kDop, "DOPs Plot"},
        {CM_POLARPLOT, VEpochPlotKind::kPolar, "Polar Sky Plot"},
        {CM_NUMSVPLOT, VEpochPlotKind::kCount, "Number SVs Plot"},
        {CM_VISIBLESVPLOT, VEpochPlotKind::kVisible, "Visible SVs Plot"},
        {CM_RECTPLOT, VEpochPlotKind::kRectangular, "Rectangular Sky Plot"},
    };
    for (const auto& p : plots)
        VSkyvaneMDIClient::RegisterView(p.command, [p](VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project) {
            return MakePlotView(client, project, p.kind, p.title);
        });
}
