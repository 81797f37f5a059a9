/*
 * Gives the plot views their common access to data and their handling of window messages. The
 * epoch iterator and the painting both ask VComputingEpochs first, so neither touches a list that
 * is being replaced. Messages enter through Find, where the view's own notification comes before
 * the window's entries.
 */
#include "win/apps/trelvun/epoch/plots/epochgraphview.h"

#include "indep/almanac/almanac/almanac.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi.h"
#include "platform/ui/menu.h"
#include "win/apps/trelvun/epoch/plots/epochdcm.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"

VEpochGraphView::VEpochGraphView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                                 VEpochDocument& document)
    : VGraphWindow(parent), owl::TView(projectDocument), project_(project), document_(document),
      dcManager_(vPlainManager()) {}

unsigned VEpochGraphView::GetSpeedMenu() const { return IDM_PLOTSPEED; }

std::unique_ptr<VEpochIterator> VEpochGraphView::GetEpochIterator() const {
    // While the document computes, the plot shows nothing rather than epochs being replaced.
    if (VComputingEpochs::IsComputing()) return std::make_unique<VEpochIterator>(std::make_shared<VEpochList>());
    return document_.CreateEpochIterator();
}

VSkyvaneParameters VEpochGraphView::GetComputationParameters() const { return project_.GetComputationParameters(); }

VSatelliteSet VEpochGraphView::GetUsableSatellites(const VSkyvaneParameters& parameters, bool* allKept) const {
    VSatelliteSet usable = parameters.satellites;
    VAlmanac almanac;
    // The set comes back unfiltered here, so a caller that reads the flag has to initialise it.
    if (!project_.GetAlmanac(almanac)) return usable;
    bool kept = true;
    for (uint8_t slot = 1; slot <= 61; ++slot) {
        // The order of the tests decides the flag. A slot without a record is removed but leaves
        // it true; a slot with a record that the parameters leave out makes it false, as does an
        // unhealthy one being skipped.
        if (!almanac.IsValid(slot)) {
            usable.Remove(slot);
        } else if (!parameters.satellites.Contains(slot)) {
            kept = false;
        } else if (parameters.skipUnhealthy && !almanac.IsHealthy(slot)) {
            usable.Remove(slot);
            kept = false;
        }
    }
    if (allKept) *allKept = kept;
    return usable;
}

bool VEpochGraphView::Find(owl::TEventInfo& info) {
    using V = VEpochGraphView;
    static const owl::TResponseTable table{owl::OnViewNotify(kPlotQueryOpen, &V::VnQueryOpen)};
    return table.Find(*this, info) || VGraphWindow::Find(info);
}

void VEpochGraphView::PaintData(VGraphAreaAbstract& area, owl::TDC&) {
    // Counted before the test, so paints during a computation count too, although they draw
    // nothing.
    ++dataPaints_;
    if (!VComputingEpochs::IsComputing()) DrawData(area);
}

void VEpochGraphView::EvRButtonDown(unsigned modKeys, const owl::TPoint& point) {
    VGraphWindow::EvRButtonDown(modKeys, point);
    const owl::TMenuRes speed = SpeedMenu(GetSpeedMenu());
    if (speed.Items.empty()) return;
    // The chosen command goes to the main window and down its command chain to the active view.
    owl::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    // Only the popup of the first top-level item is shown; further items in the resource are
    // ignored.
    owl::TPopupMenu menu(owl::TMenuRes{speed.Items.front().Popup});
    menu.TrackPopupMenu(owl::TPM_RIGHTBUTTON, ClientToScreen(point), main ? *main : *this);
}

bool VEpochGraphView::VnQueryOpen(owl::TParam2 command) {
    // Kind 0 is tested first, so that a command of 0 can't match a view without a kind.
    if (GetViewKind() == 0 || static_cast<owl::TParam2>(GetViewKind()) != command) return false;
    auto* child = dynamic_cast<owl::TMDIChild*>(GetParent());
    // The query is answered even when there is no MDI child to bring forward.
    if (child == nullptr) return true;
    if (child->IsIconic()) child->ShowWindow(owl::SW_RESTORE);
    if (auto* client = dynamic_cast<owl::TMDIClient*>(child->GetParent())) client->Activate(*child);
    return true;
}
